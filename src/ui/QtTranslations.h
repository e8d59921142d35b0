#pragma once

#include <QString>

#include <optional>

// The language the program speaks: its own texts (written in Chinese, with an English
// catalogue) and Qt's (the standard dialogs, the message boxes' buttons, the edits' context
// menus), whatever the user's locale. Chinese unless the user chose English, in the 设置 menu
// (kept in the profile, from the next start on) or with --language for one run.
namespace QtTranslations {

enum class Language
{
    Chinese,
    English,
};

// The code the profile and --language use: "zh_CN" or "en".
QString Code(Language language);
// The language of a code: "zh_CN" and "en", in any case, "-" for "_", "zh" and "en_XX" too.
std::optional<Language> FromCode(const QString& code);
// The language's name in that language, as the language menu lists it: "中文", "English".
QString NativeName(Language language);

// The choice kept in the program's profile ("Language"); Chinese when none was made.
Language Saved();
void Save(Language language);

// The language --language asks for in this run, in place of the saved one; nothing: the saved
// one.
void SetRequested(std::optional<Language> language);
// The language of this run: the requested one, else the saved one.
Language ForThisRun();
// The language the process speaks since the last Install() or InstallProgramTexts(); Chinese
// before any.
Language Installed();

// The program's own texts alone, for the commands without a window: the English catalogue for
// English, none for Chinese. Replaces what an earlier call installed. Needs the application
// object. False when the catalogue cannot be loaded (the texts then stay Chinese).
bool InstallProgramTexts(Language language);
// The program's texts and Qt's in `language`, replacing what an earlier call installed: for
// Chinese Qt's Simplified Chinese catalogue and a Chinese default locale, for English the
// program's English catalogue, Qt's own (English) texts and an English default locale. False
// when a catalogue is missing (those texts then show in the language they are written in).
bool Install(Language language);
// Install(ForThisRun()) once per process: later calls, and calls after Install(language), do
// nothing.
bool Install();

} // namespace QtTranslations
