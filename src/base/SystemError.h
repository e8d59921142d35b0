#pragma once

#include <QString>

// The reasons the operating system gives for a failed file operation, in the program's language.
namespace SystemError {

// The reason for `errnum` (an errno value), without a final full stop; a value without a text of
// its own is given by its number.
QString Text(int errnum);

// The same reason as a sentence of its own, with the full stop of the program's language.
QString Sentence(int errnum);

} // namespace SystemError
