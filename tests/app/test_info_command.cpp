#include "KnownAttractors.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "render/CBoxDimension.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace KnownAttractors;

namespace {

// The figures of one run by name: each "key: value" line as key -> value, the "name=value"
// fields after a value as "key.name", a page's fields as "page N.name"; from --json each
// member by its path ("page_list.1.ratio"), arrays of numbers as "a,b".
using Figures = QMap<QString, QString>;

Figures FromText(const QString& text)
{
    Figures figures;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(u": "_s);
        QString key = line.left(colon);
        QStringList words;
        const QStringList tokens = line.mid(colon + 2).split(u' ');
        if (key == u"page"_s)
            key += u' ' + tokens.value(0);
        for (const QString& token : key.startsWith(u"page "_s) ? tokens.mid(1) : tokens) {
            if (token.contains(u'='))
                figures.insert(key + u'.' + token.section(u'=', 0, 0), token.section(u'=', 1));
            else
                words << token;
        }
        if (!words.isEmpty())
            figures.insert(key, words.join(u' '));
    }
    return figures;
}

QString JsonText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::String:
        return value.toString();
    default:
        return u"null"_s;
    }
}

void FlattenJson(const QJsonValue& value, const QString& path, Figures& figures)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            FlattenJson(it.value(), path.isEmpty() ? it.key() : path + u'.' + it.key(), figures);
    } else if (value.isArray() && !value.toArray().isEmpty() && value.toArray()[0].isObject()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            FlattenJson(array[i], path + u'.' + QString::number(i), figures);
    } else if (value.isArray()) {
        QStringList texts;
        for (const QJsonValue& element : value.toArray())
            texts << JsonText(element);
        figures.insert(path, texts.join(u','));
    } else {
        figures.insert(path, JsonText(value));
    }
}

// JSON allows numbers of any size, Qt's reader none beyond a double (it refuses the whole
// text): those are read as strings holding their digits. False when the text is no JSON.
bool FromJson(const QByteArray& json, Figures& figures)
{
    static const QRegularExpression number(u"-?\\d+(\\.\\d+)?([eE][-+]?\\d+)?"_s);
    QString text = QString::fromUtf8(json);
    for (qsizetype at = 0;;) {
        const QRegularExpressionMatch match = number.match(text, at);
        if (!match.hasMatch())
            break;
        at = match.capturedEnd();
        const long double value = std::strtold(match.captured().toLatin1().constData(), nullptr);
        if (std::abs(value) > DBL_MAX) {
            text.replace(match.capturedStart(), match.capturedLength(),
                         u'"' + match.captured() + u'"');
            at += 2;
        }
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    FlattenJson(document.object(), QString(), figures);
    return true;
}

// The words of `actual` against `expected`: numbers to 1e-9 of their size (a zero with its
// sign: "-0" is not "0"), other words exactly.
bool Matches(const QString& actual, const QString& expected)
{
    static const QRegularExpression separator(u"[, ]"_s);
    const QStringList got = actual.split(separator), want = expected.split(separator);
    if (got.size() != want.size())
        return false;
    for (qsizetype i = 0; i < got.size(); ++i) {
        char* gotEnd = nullptr;
        char* wantEnd = nullptr;
        const QByteArray gotText = got[i].toLatin1(), wantText = want[i].toLatin1();
        const long double x = std::strtold(gotText.constData(), &gotEnd);
        const long double y = std::strtold(wantText.constData(), &wantEnd);
        const bool numbers = !gotText.isEmpty() && !*gotEnd && !wantText.isEmpty() && !*wantEnd &&
                             std::isfinite(x) && std::isfinite(y);
        if (!numbers) {
            if (got[i] != want[i])
                return false;
        } else if (!(std::abs(x - y) <= 1e-9L * std::max(1.0L, std::abs(y))) ||
                   (x == 0 && y == 0 && std::signbit(x) != std::signbit(y))) {
            return false;
        }
    }
    return true;
}

// Each of `expected` holds for `figures`: "key=value" (Matches) or "key<value" (a number from 0
// up to below it). The first that does not, with what was found, or nothing.
QString Mismatch(const Figures& figures, const QStringList& expected)
{
    static const QRegularExpression relation(u"^([^=<]+)([=<])(.*)$"_s);
    for (const QString& expectation : expected) {
        const QRegularExpressionMatch match = relation.match(expectation);
        const QString key = match.captured(1), how = match.captured(2), value = match.captured(3);
        const QString found = figures.value(key, u"<missing>"_s);
        bool number = false;
        const double x = found.toDouble(&number);
        if (how == u"="_s ? !Matches(found, value) : !(number && x >= 0 && x < value.toDouble()))
            return expectation + u", found "_s + found;
    }
    return QString();
}

// A library of two entries: the Sierpinski triangle and the Cantor dust of four thirds, whose
// similarity dimension is ln 4 / ln 3 and whose box is the unit square.
const QByteArray kLibrary = "; Two entries, the second chosen by name\n"
                            "Triangle {  ; three halves\n"
                            "  0.5 0 0 0.5 0 0  0.33\n"
                            "  0.5 0 0 0.5 0.5 0  0.33\n"
                            "  0.5 0 0 0.5 0.25 0.5  0.34\n"
                            "}\n"
                            "\n"
                            "Dust {\n"
                            "  0.33333333333333331 0 0 0.33333333333333331 0 0\n"
                            "  0.33333333333333331 0 0 0.33333333333333331 0.66666666666666663 0\n"
                            "  0.33333333333333331 0 0 0.33333333333333331 0 0.66666666666666663\n"
                            "  0.33333333333333331 0 0 0.33333333333333331 0.66666666666666663 "
                            "0.66666666666666663\n"
                            "}\n";

} // namespace

// `tamsel --info`: the figures of IFS 信息 on the command line.
class TestInfoCommand : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    static QString Run(const QStringList& arguments, int& status)
    {
        const ProgramRun run = RunProgram(QStringLiteral(TAMSEL_BINARY), arguments,
                                          ProgramOptions().WithDisplay().Timeout(60000));
        status = run.exitCode;
        return QString::fromUtf8(run.out);
    }

    // "--info", the fixture named first in `arguments` and the rest of them.
    QStringList InfoArguments(const QStringList& arguments) const
    {
        return QStringList{u"--info"_s, m_dir.filePath(arguments.value(0))} + arguments.mid(1);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QByteArray seventeen, many;
        for (int i = 0; i < 17; ++i)
            seventeen += "2,0,0,2," + QByteArray::number(i) + ",0;\r\n";
        // More output than any stdio buffer: a failing write is met while the pages stream.
        for (int i = 0; i < 3000; ++i)
            many += "1.2,0,0,1.2,0,0;\r\n";
        const QList<std::pair<QString, QByteArray>> fixtures{
            {u"library.ifs"_s, kLibrary},
            {u"nan.txt"_s, "0.5,0,0,0.5,0,0;\r\n1.5,0,0,1.5,0.5,0;\r\nnan,0,0,0.5,0,0;\r\n"},
            {u"extreme.txt"_s, "1e300,0,0,1e300,1e308,0;\r\n0.5,0,0,0.5,0,0;\r\n"},
            {u"zero.txt"_s, "-0.5,0,0,-0.5,-0,-0;\r\n0.5,0,0,0.5,-0,0.5;\r\n"},
            {u"seventeen.txt"_s, seventeen},
            {u"many.txt"_s, many}};
        for (const auto& [name, bytes] : fixtures)
            QVERIFY(WriteBytes(m_dir.filePath(name), bytes));
    }

    void printsTheFigures()
    {
        const QString ifs = m_dir.filePath(u"triangle.ifs"_s);
        QVERIFY(WriteBytes(ifs, "0.5,0,0,0.5,0,0;\r\n0.5,0,0,0.5,0.5,0;\r\n"
                                "0.5,0,0,0.5,0.25,0.5;\r\n1.2,0,0,1.2,0,0;\r\n"));
        int status = -1;
        const QString text = Run({u"--info"_s, ifs}, status);
        QCOMPARE(status, 0);
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(lines.contains(u"pages: 4"_s));
        QVERIFY(lines.contains(u"contraction: on-average"_s));
        QVERIFY(lines.contains(u"similarity_dimension: none"_s));
        QCOMPARE(lines.filter(u"page: "_s).size(), 4);
        // The file's last line is the head of the page list, page 4.
        QVERIFY(lines.filter(u"page: 4 "_s).value(0).contains(u"ratio=1.2 contracts=no"_s));

        const QString doc = m_dir.filePath(u"carpet.ifst"_s);
        QVERIFY(WriteBytes(doc, [] {
            QByteArray bytes;
            for (const Coefficients& k : Carpet())
                bytes +=
                    QByteArray::number(k[0], 'g', 17) + ',' + QByteArray::number(k[1], 'g', 17) +
                    ',' + QByteArray::number(k[2], 'g', 17) + ',' +
                    QByteArray::number(k[3], 'g', 17) + ',' + QByteArray::number(k[4], 'g', 17) +
                    ',' + QByteArray::number(k[5], 'g', 17) + '\n';
            return bytes;
        }()));
        const QString json = Run({u"--info"_s, doc, u"--json"_s}, status);
        QCOMPARE(status, 0);
        const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
        QCOMPARE(object.value(u"pages"_s).toInt(), 8);
        QCOMPARE(object.value(u"contraction"_s).toString(), u"contracting"_s);
        QVERIFY(std::abs(object.value(u"similarity_dimension"_s).toDouble() -
                         std::log(8.0) / std::log(3.0)) < 1e-9);
        const double box =
            object.value(u"box_dimension"_s).toObject().value(u"dimension"_s).toDouble();
        QVERIFY(std::abs(box - std::log(8.0) / std::log(3.0)) < 0.03);
        QCOMPARE(object.value(u"page_list"_s).toArray().size(), 8);

        Run({u"--info"_s, m_dir.filePath(u"missing.ifs"_s)}, status);
        QCOMPARE(status, 1);
        Run({u"--info"_s}, status);
        QCOMPARE(status, 2);
        QVERIFY(Run({u"--help"_s}, status).contains(u"--info"_s));
    }

    // The same figures as lines and as JSON, against what theory says of each system. Pages are
    // numbered in file order; the last is the head of the list, the first of "page_list".
    void figuresOfAwkwardSystems_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("text");
        QTest::addColumn<QStringList>("json");
        const QString dust = QString::number(std::log(4.0) / std::log(3.0), 'g', 17);
        // The line names the rule the box count drew its points by.
        const QString weights = QString::fromLatin1(CBoxDimension::kWeights);
        QTest::newRow("library entry")
            << QStringList{u"library.ifs"_s, u"--entry"_s, u"Dust"_s}
            << QStringList{u"pages=4"_s,
                           u"non_finite_pages=none"_s,
                           u"contraction=contracting"_s,
                           u"mean_log_ratio="_s + QString::number(std::log(1.0 / 3), 'g', 17),
                           u"similarity_dimension="_s + dust,
                           u"attractor=bounded"_s,
                           u"bounding_box=0 0 1 1"_s,
                           u"bounding_box_error<1e-6"_s,
                           u"contracting_steps=1"_s,
                           u"box_dimension.weights="_s + weights,
                           u"page 1.fixed_point=0,0"_s,
                           u"page 4.fixed_point=1,1"_s}
            << QStringList{u"pages=4"_s,
                           u"non_finite_pages="_s,
                           u"similarity_dimension="_s + dust,
                           u"attractor=bounded"_s,
                           u"bounding_box.x_max=1"_s,
                           u"bounding_box.y_min=0"_s,
                           u"bounding_box.error<1e-6"_s,
                           u"contracting_steps=1"_s,
                           u"box_dimension.weights="_s + weights,
                           u"page_list.3.fixed_point=0,0"_s};
        // ln 0.5 and ln 1.5 of the two finite maps; the nan page named and left out.
        QTest::newRow("nan page") << QStringList{u"nan.txt"_s}
                                  << QStringList{u"pages=3"_s,
                                                 u"drawn_pages=3"_s,
                                                 u"non_finite_pages=3"_s,
                                                 u"contraction=on-average"_s,
                                                 u"mean_log_ratio="_s +
                                                     QString::number(std::log(0.75) / 2, 'g', 17),
                                                 u"attractor=unbounded"_s,
                                                 u"bounding_box=none"_s,
                                                 u"box_dimension=none"_s,
                                                 u"page 3.drawn=yes"_s,
                                                 u"page 3.determinant=nan"_s,
                                                 u"page 2.fixed_point=-1,0"_s}
                                  << QStringList{u"non_finite_pages=3"_s,
                                                 u"attractor=unbounded"_s,
                                                 u"bounding_box=null"_s,
                                                 u"contracting_steps=null"_s,
                                                 u"page_list.0.determinant=null"_s,
                                                 u"page_list.0.coefficients=null,0,0,0.5,0,0"_s};
        // x -> 1e300 x + 1e308 has the determinant 1e600 and the fixed point
        // -1e308 / (1e300 - 1), about -1e8.
        QTest::newRow("extreme map")
            << QStringList{u"extreme.txt"_s}
            << QStringList{u"non_finite_pages=none"_s,
                           u"contraction=not-contracting"_s,
                           u"mean_log_ratio="_s +
                               QString::number((std::log(1e300) + std::log(0.5)) / 2, 'g', 17),
                           u"attractor=unbounded"_s,
                           u"page 1.determinant=1e600"_s,
                           u"page 1.ratio=1e300"_s,
                           u"page 1.fixed_point=-1e8,0"_s,
                           u"page 2.determinant=0.25"_s}
            << QStringList{u"attractor=unbounded"_s, u"page_list.1.page=1"_s,
                           u"page_list.1.determinant=1e600"_s, u"page_list.1.ratio=1e300"_s,
                           u"page_list.1.fixed_point=-1e8,0"_s};
        // -0 coefficients: the fixed points (0, 0) and (0, 1) are written without a sign.
        QTest::newRow("negative zero")
            << QStringList{u"zero.txt"_s}
            << QStringList{u"page 1.fixed_point=0,0"_s, u"page 2.fixed_point=0,1"_s,
                           u"page 1.determinant=0.25"_s}
            << QStringList{u"page_list.1.fixed_point=0,0"_s};
        // Sixteen pages from the head are drawn: page 1, the last of the list, is not.
        QTest::newRow("seventeen pages")
            << QStringList{u"seventeen.txt"_s}
            << QStringList{u"pages=17"_s, u"drawn_pages=16"_s, u"page 1.drawn=no"_s,
                           u"page 2.drawn=yes"_s, u"page 17.drawn=yes"_s}
            << QStringList{u"pages=17"_s, u"drawn_pages=16"_s, u"page_list.16.page=1"_s,
                           u"page_list.16.drawn=false"_s, u"page_list.0.drawn=true"_s};
    }

    void figuresOfAwkwardSystems()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, text);
        QFETCH(QStringList, json);
        int status = -1;
        const QString lines = Run(InfoArguments(arguments), status);
        QCOMPARE(status, 0);
        const QString textMismatch = Mismatch(FromText(lines), text);
        QVERIFY2(textMismatch.isEmpty(), qPrintable(textMismatch + u'\n' + lines));

        const QString object = Run(InfoArguments(arguments) << u"--json"_s, status);
        QCOMPARE(status, 0);
        Figures figures;
        QVERIFY2(FromJson(object.toUtf8(), figures), qPrintable(object));
        const QString jsonMismatch = Mismatch(figures, json);
        QVERIFY2(jsonMismatch.isEmpty(), qPrintable(jsonMismatch + u'\n' + object));
    }

    void refusesWithAReason_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("reason");
        QTest::newRow("library without an entry")
            << QStringList{u"library.ifs"_s} << false << u"--entry"_s;
        QTest::newRow("unknown entry") << QStringList{u"library.ifs"_s, u"--entry"_s, u"Nope"_s}
                                       << false << u"Triangle、Dust"_s;
        QTest::newRow("full disk, lines")
            << QStringList{u"extreme.txt"_s} << true << u"无法写入标准输出"_s;
        QTest::newRow("full disk, json")
            << QStringList{u"extreme.txt"_s, u"--json"_s} << true << u"无法写入标准输出"_s;
        QTest::newRow("full disk, many pages")
            << QStringList{u"many.txt"_s} << true << u"无法写入标准输出"_s;
    }

    void refusesWithAReason()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, fullDisk);
        QFETCH(QString, reason);
        ProgramOptions options = ProgramOptions().WithDisplay().Timeout(60000);
        if (fullDisk)
            options.InChild([] {
                // Every write to /dev/full fails with ENOSPC, as on a full disk.
                const int full = ::open("/dev/full", O_WRONLY);
                ::dup2(full, STDOUT_FILENO);
                ::close(full);
            });
        const ProgramRun run =
            RunProgram(QStringLiteral(TAMSEL_BINARY), InfoArguments(arguments), options);
        QCOMPARE(run.exitCode, 1);
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(err.startsWith(u"tamsel: "_s) && err.contains(reason), qPrintable(err));
    }
};

TAMSEL_TEST_MAIN(TestInfoCommand)
#include "test_info_command.moc"
