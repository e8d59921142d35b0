#pragma once

#include <functional>

// The runner an export is given where no window waits on it: the work runs at once on the
// calling thread, and its progress is shown nowhere.
inline constexpr auto RunHere = [](const std::function<void()>& work, auto& /*progress*/) {
    work();
};
