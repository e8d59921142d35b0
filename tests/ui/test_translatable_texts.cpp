#include "TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A string literal of the sources: its text between the quotes as written (escapes left as
// they are), its line, and the function or macro whose parentheses it stands in directly
// (empty outside any, or in parentheses that follow no name).
struct Literal
{
    QString text;
    int line = 0;
    QString callee;
};

bool IsIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Chinese: the CJK ideographs, their punctuation and the full-width forms.
bool HasChinese(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x303f) || (u >= 0x3400 && u <= 0x4dbf) ||
            (u >= 0x4e00 && u <= 0x9fff) || (u >= 0xf900 && u <= 0xfaff) ||
            (u >= 0xff00 && u <= 0xffef))
            return true;
    }
    return false;
}

// The string literals of C++ source text, comments and character literals left out. Enough of
// the language for the program's sources: prefixes (u8, u, U, L), raw strings, user-defined
// suffixes ("..."_s), digit separators (4'294'967'295).
QList<Literal> StringLiterals(const QString& source)
{
    QList<Literal> literals;
    QStringList callees; // one per open parenthesis
    QString lastName;    // the name just before, while nothing else has come between
    int line = 1;
    const qsizetype size = source.size();
    auto at = [&](qsizetype i) { return i < size ? source[i] : QChar(); };
    for (qsizetype i = 0; i < size;) {
        const QChar c = source[i];
        if (c == u'\n') {
            ++line;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'/' && at(i + 1) == u'/') {
            while (i < size && source[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype end = source.indexOf(u"*/"_s, i + 2);
            const qsizetype stop = end < 0 ? size : end + 2;
            line += int(QStringView(source).mid(i, stop - i).count(u'\n'));
            i = stop;
            continue;
        }
        if (c.isDigit() || (c == u'.' && at(i + 1).isDigit())) {
            // A number, with its digit separators, exponent signs and suffix.
            ++i;
            while (i < size && (IsIdentifierChar(source[i]) || source[i] == u'.' ||
                                (source[i] == u'\'' && IsIdentifierChar(at(i + 1))) ||
                                ((source[i] == u'+' || source[i] == u'-') &&
                                 QStringView(u"eEpP").contains(source[i - 1]))))
                ++i;
            lastName.clear();
            continue;
        }
        if (IsIdentifierChar(c)) {
            const qsizetype start = i;
            while (i < size && IsIdentifierChar(source[i]))
                ++i;
            const QString name = source.mid(start, i - start);
            const bool prefix = name == u"u8"_s || name == u"u"_s || name == u"U"_s ||
                                name == u"L"_s || name == u"R"_s || name == u"u8R"_s ||
                                name == u"uR"_s || name == u"UR"_s || name == u"LR"_s;
            if (!(prefix && (at(i) == u'"' || at(i) == u'\'')))
                lastName = name;
            else if (name.endsWith(u'R') && at(i) == u'"') {
                // A raw string: R"delimiter( ... )delimiter".
                const qsizetype open = source.indexOf(u'(', i);
                const QString closing = u')' + source.mid(i + 1, open - i - 1) + u'"';
                const qsizetype end = source.indexOf(closing, open);
                const qsizetype stop = end < 0 ? size : end + closing.size();
                literals.append({source.mid(open + 1, (end < 0 ? size : end) - open - 1), line,
                                 callees.isEmpty() ? QString() : callees.last()});
                line += int(QStringView(source).mid(i, stop - i).count(u'\n'));
                i = stop;
            }
            continue;
        }
        if (c == u'"' || c == u'\'') {
            const qsizetype start = ++i;
            while (i < size && source[i] != c && source[i] != u'\n')
                i += source[i] == u'\\' ? 2 : 1;
            if (c == u'"')
                literals.append({source.mid(start, i - start), line,
                                 callees.isEmpty() ? QString() : callees.last()});
            ++i;
            // A user-defined suffix belongs to the literal.
            while (i < size && IsIdentifierChar(source[i]))
                ++i;
            lastName.clear();
            continue;
        }
        if (c == u'(')
            callees << lastName;
        else if (c == u')' && !callees.isEmpty())
            callees.removeLast();
        // "::" keeps the name in front of it: QCoreApplication::translate is "translate".
        if (c != u':')
            lastName.clear();
        ++i;
    }
    return literals;
}

// The calls and macros lupdate reads a text to translate from.
const QSet<QString> kTranslationCalls{u"tr"_s,
                                      u"translate"_s,
                                      u"QT_TR_NOOP"_s,
                                      u"QT_TR_N_NOOP"_s,
                                      u"QT_TRANSLATE_NOOP"_s,
                                      u"QT_TRANSLATE_NOOP3"_s,
                                      u"QT_TRANSLATE_N_NOOP"_s};

// Chinese literals that are not texts to translate, each with its file.
struct Exemption
{
    QString file;
    QString text;
};
const QList<Exemption> kExemptions{
    // The organisation of the program's profile: part of the profile's path, never shown.
    {u"src/ui/ProfileSettings.h"_s, u"应用程序向导生成的本地应用程序"_s},
    // The language menu lists each language by its own name, in every language.
    {u"src/ui/QtTranslations.cpp"_s, u"中文"_s},
};

bool IsExempt(const QString& file, const QString& text)
{
    return std::any_of(kExemptions.cbegin(), kExemptions.cend(),
                       [&](const Exemption& e) { return e.file == file && e.text == text; });
}

// "file:line: text" of every Chinese literal outside a translation call in `folder` of src/.
QStringList UntranslatedIn(const QString& folder)
{
    const QString root = QStringLiteral(TAMSEL_SOURCE_DIR);
    QStringList found;
    QDirIterator files(root + u"/src/"_s + folder, {u"*.cpp"_s, u"*.h"_s}, QDir::Files,
                       QDirIterator::Subdirectories);
    QStringList paths;
    while (files.hasNext())
        paths << files.next();
    paths.sort();
    for (const QString& path : std::as_const(paths)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            found << path + u": cannot be read"_s;
            continue;
        }
        const QString relative = path.mid(root.size() + 1);
        for (const Literal& literal : StringLiterals(QString::fromUtf8(file.readAll())))
            if (HasChinese(literal.text) && !kTranslationCalls.contains(literal.callee) &&
                !IsExempt(relative, literal.text))
                found << u"%1:%2: \"%3\""_s.arg(relative).arg(literal.line).arg(literal.text);
    }
    return found;
}

} // namespace

// Every user-visible text goes through Qt's translation machinery, its Chinese text the source
// text: no Chinese string literal of src/ stands outside a translation call. Comments may be
// Chinese.
class TestTranslatableTexts : public QObject
{
    Q_OBJECT

private slots:
    // The reading of the sources itself.
    void chineseLiteralsOutsideTranslationAreFound_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("untranslated");
        QTest::newRow("a QString literal") << uR"(f(u"就绪"_s);)"_s << QStringList{u"就绪"_s};
        QTest::newRow("QStringLiteral")
            << uR"(x = QStringLiteral("打开");)"_s << QStringList{u"打开"_s};
        QTest::newRow("an argument of arg()")
            << uR"(tr("%1 页").arg(u"第"_s))"_s << QStringList{u"第"_s};
        QTest::newRow("a raw string")
            << u"s = uR\"x(保存 \"IFS\")x\";"_s << QStringList{u"保存 \"IFS\""_s};
        QTest::newRow("a table of texts") << uR"({1, u"增加页", 39})"_s << QStringList{u"增加页"_s};
        QTest::newRow("full-width punctuation only") << uR"(u"（）"_s)"_s << QStringList{u"（）"_s};
        QTest::newRow("tr") << uR"x(tr("文件(&F)"))x"_s << QStringList();
        QTest::newRow("translate, over two lines")
            << u"QCoreApplication::translate(\"C\",\n \"一\"\n \"二\").arg(1)"_s << QStringList();
        QTest::newRow("QT_TRANSLATE_NOOP in a table")
            << uR"({1, QT_TRANSLATE_NOOP("CMainFrame", "控制台"), 7})"_s << QStringList();
        QTest::newRow("QT_TR_NOOP") << uR"(QT_TR_NOOP("关于"))"_s << QStringList();
        QTest::newRow("comments") << u"// 中文 \"引号\"\n/* \"多行\n注释\" */ int a;"_s
                                  << QStringList();
        QTest::newRow("character literals and digit separators")
            << uR"(if (c == u'，' && n < 4'294'967'295) f(u"页"_s);)"_s << QStringList{u"页"_s};
        QTest::newRow("English") << uR"(f(u"Tamsel"_s, "%1 of %2");)"_s << QStringList();
    }
    void chineseLiteralsOutsideTranslationAreFound()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, untranslated);
        QStringList found;
        for (const Literal& literal : StringLiterals(source))
            if (HasChinese(literal.text) && !kTranslationCalls.contains(literal.callee))
                found << literal.text;
        QCOMPARE(found, untranslated);
    }

    void everyChineseTextIsTranslatable_data()
    {
        QTest::addColumn<QString>("folder");
        for (const char* folder :
             {"app", "ui", "canvas", "print", "dialogs", "model", "export", "base", "render"})
            QTest::newRow(folder) << QString::fromLatin1(folder);
    }
    void everyChineseTextIsTranslatable()
    {
        QFETCH(QString, folder);
        QVERIFY(QDir(QStringLiteral(TAMSEL_SOURCE_DIR) + u"/src/"_s + folder).exists());
        const QStringList found = UntranslatedIn(folder);
        QVERIFY2(found.isEmpty(), qPrintable(u"\n"_s + found.join(u'\n')));
    }

    // Each exemption names a literal that is there: none outlives its reason.
    void exemptionsAreStillThere()
    {
        for (const Exemption& exemption : kExemptions) {
            QFile file(QStringLiteral(TAMSEL_SOURCE_DIR) + u'/' + exemption.file);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(exemption.file));
            const QList<Literal> literals = StringLiterals(QString::fromUtf8(file.readAll()));
            QVERIFY2(std::any_of(literals.cbegin(), literals.cend(),
                                 [&](const Literal& l) { return l.text == exemption.text; }),
                     qPrintable(exemption.file + u": "_s + exemption.text));
        }
    }
};

TAMSEL_TEST_GUILESS_MAIN(TestTranslatableTexts)
#include "test_translatable_texts.moc"
