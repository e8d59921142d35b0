#include "QtTranslations.h"

#include "ProfileSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {

const QString kLanguageKey = u"Language"_s;
// The translators this module installs, known by these names among the application's children.
const QString kProgramTranslator = u"tamselTranslator"_s;
const QString kQtTranslator = u"tamselQtTranslator"_s;
// The catalogue of the program's texts in English: installed beside the program's other data,
// and built into the program as well.
const QString kEnglishCatalogue = u"tamsel_en"_s;
const QString kBuiltInFolder = u":/i18n"_s;

std::optional<QtTranslations::Language> g_requested;
std::optional<QtTranslations::Language> g_installed;

// The folder of the installed catalogues: share/tamsel/translations beside the bin folder of
// the program.
QString InstalledFolder()
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(u"../share/tamsel/translations"_s);
}

void Remove(const QString& name)
{
    QCoreApplication* app = QCoreApplication::instance();
    const auto translators = app->findChildren<QTranslator*>(name, Qt::FindDirectChildrenOnly);
    for (QTranslator* translator : translators) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// Loads the first of `folders` that holds the catalogue `file` and installs it under `name`.
bool Add(const QString& name, const QString& file, const QStringList& folders)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    translator->setObjectName(name);
    for (const QString& folder : folders)
        if (translator->load(file, folder))
            return QCoreApplication::installTranslator(translator);
    delete translator;
    return false;
}

} // namespace

namespace QtTranslations {

QString Code(Language language)
{
    return language == Language::English ? u"en"_s : u"zh_CN"_s;
}

std::optional<Language> FromCode(const QString& code)
{
    const QString normal = code.trimmed().toLower().replace(u'-', u'_');
    if (normal == u"zh_cn"_s || normal == u"zh"_s)
        return Language::Chinese;
    if (normal == u"en"_s || (normal.startsWith(u"en_"_s) && normal.size() == 5))
        return Language::English;
    return std::nullopt;
}

QString NativeName(Language language)
{
    // Each language by its own name, the same whichever language the program speaks.
    return language == Language::English ? u"English"_s : u"中文"_s;
}

Language Saved()
{
    return FromCode(ProfileSettings().value(kLanguageKey).toString()).value_or(Language::Chinese);
}

void Save(Language language)
{
    ProfileSettings().setValue(kLanguageKey, Code(language));
}

void SetRequested(std::optional<Language> language)
{
    g_requested = language;
}

Language ForThisRun()
{
    return g_requested ? *g_requested : Saved();
}

Language Installed()
{
    return g_installed.value_or(Language::Chinese);
}

bool InstallProgramTexts(Language language)
{
    Remove(kProgramTranslator);
    g_installed = language;
    // The program's texts are written in Chinese: only English needs a catalogue.
    if (language == Language::Chinese)
        return true;
    return Add(kProgramTranslator, kEnglishCatalogue, {InstalledFolder(), kBuiltInFolder});
}

bool Install(Language language)
{
    bool complete = InstallProgramTexts(language);
    Remove(kQtTranslator);
    if (language == Language::English) {
        // Qt's texts are written in English: no catalogue of Qt's. The locale names file types
        // and formats dates in the file dialogs in English too.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        return complete;
    }
    // Also names file types and formats dates in the file dialogs in Chinese.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // "qtbase" holds the texts of Core, Gui, Widgets and PrintSupport.
    complete &=
        Add(kQtTranslator, u"qtbase_zh_CN"_s, {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    return complete;
}

bool Install()
{
    if (g_installed)
        return true;
    return Install(ForThisRun());
}

} // namespace QtTranslations
