// A report's PDF in the standard fonts, read back by poppler: the text as written, every cell
// where the layout put it, and what those fonts cannot show written by Qt's writer instead.
#include "tests/support/ReportCapture.h"
#include "tests/support/TestRegistry.h"
#include "ui/report/ReportLayout.h"
#include "ui/report/ReportParser.h"
#include "ui/report/ReportRenderer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace orvanta;
using namespace orvanta::test;

namespace {

class Rows final : public ReportDataSource {
public:
    explicit Rows(QList<QStringList> rows)
        : m_rows(std::move(rows))
    {
    }
    QList<ReportField> fields() const override { return {{QStringLiteral("Name"), 40, {}}, {QStringLiteral("Betrag"), 12, {}}}; }
    void open() override { m_at = 0; }
    bool atEnd() const override { return m_at >= m_rows.size(); }
    QStringList row() const override { return m_rows.at(m_at); }
    void next() override { ++m_at; }

private:
    QList<QStringList> m_rows;
    qsizetype m_at = 0;
};

// Left edge 20 mm, a name from there, an amount right-aligned to 105 mm, a boxed heading.
QByteArray project(const char* font)
{
    return QByteArray("orvex 1\nreport Liste\n  margins 20 15 15 15\n  font \"") + font +
           "\" 10\n"
           "  band pageheader 8\n"
           "    box 0 0 175 7 fill=DCE4EF width=0.3\n"
           "    text 1 1 60 5 bold \"Name\"\n"
           "  band detail 6\n"
           "    text 0 0 75 5 \"{Name}\"\n"
           "    text 75 0 30 5 align=right \"{Betrag}\"\n"
           "    line 0 5.5 105 5.5 width=0.2\n"
           "end\n";
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString writeReport(const QTemporaryDir& dir, const char* font, const QList<QStringList>& rows)
{
    const ReportParseResult parsed = ReportParser::parse(project(font));
    if (!parsed.ok())
        qFatal("%s", qPrintable(parsed.error));
    Rows source(rows);
    ReportLayout layout(parsed.project.reports.first(), {}, &source, QDateTime(QDate(2026, 3, 9), QTime(9, 0)));
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    ReportRenderer::writePdf(pdf, layout);
    return pdf;
}

// Whether pdffonts lists only fonts that are not embedded.
bool onlyStandardFonts(const QString& pdf)
{
    const QStringList lines = run(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    if (lines.isEmpty())
        return false;
    for (const QString& line : lines) {
        if (!line.contains(QLatin1String("Type 1")) || !line.contains(QLatin1String(" no  no ")))
            return false;
    }
    return true;
}

// Poppler's boxes of the words on the first page, as (text, xMin, xMax) in points.
struct Word {
    QString text;
    double left = 0;
    double right = 0;
};
QList<Word> words(const QString& pdf)
{
    QList<Word> out;
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                                           QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return out;
}

constexpr double kPointsPerMm = 72.0 / 25.4;

} // namespace

class TestStandardFontPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textIsWrittenAsGivenAndWhereLaidOut()
    {
        QTemporaryDir dir;
        // Characters PDF strings must escape, WinAnsi's own beyond Latin-1, umlauts, and a line
        // break a cell shows as a space.
        const QString tricky = QStringLiteral("Müller (GmbH) \\ „Straße“ – Café");
        const QString pdf = writeReport(dir, "Arial",
                                        {{tricky, QStringLiteral("1.234,50 €")},
                                         {QStringLiteral("Zeile\nzwei"), QStringLiteral("7,00 €")},
                                         {QStringLiteral("Kurz"), QStringLiteral("12.345.678,99 €")}});
        QVERIFY(onlyStandardFonts(pdf));
        const QStringList lines = pdfLines(pdfText(pdf));
        QVERIFY2(lines.contains(tricky + QStringLiteral(" 1.234,50 €")), qPrintable(lines.join(u'|')));
        QVERIFY(lines.contains(QStringLiteral("Zeile zwei 7,00 €")));

        // Right-aligned amounts end at their cell's right edge, names begin at its left edge:
        // the standard font draws what was measured with the report's font.
        const QList<Word> all = words(pdf);
        const double cellRight = (20 + 105) * kPointsPerMm;
        const double cellLeft = 20 * kPointsPerMm;
        int amounts = 0;
        for (const Word& w : all) {
            if (w.text == QStringLiteral("€")) {
                ++amounts;
                QVERIFY2(std::abs(w.right - cellRight) < 0.6, qPrintable(QString::number(w.right)));
            }
            if (w.text == QStringLiteral("Müller") || w.text == QStringLiteral("Kurz"))
                QVERIFY2(std::abs(w.left - cellLeft) < 0.6, qPrintable(QString::number(w.left)));
        }
        QCOMPARE(amounts, 3);
    }

    void whatTheStandardFontsCannotShowGoesThroughQt()
    {
        QTemporaryDir dir;
        // A letter outside WinAnsi, in a late row: the file written so far is thrown away.
        QList<QStringList> rows;
        for (int i = 0; i < 200; ++i)
            rows.append({QStringLiteral("Person %1").arg(i), QStringLiteral("1,00 €")});
        rows.append({QStringLiteral("Łukasz Wróbel"), QStringLiteral("2,00 €")});
        QString pdf = writeReport(dir, "Arial", rows);
        QVERIFY(!onlyStandardFonts(pdf));
        QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Łukasz Wróbel")));
        QVERIFY(text.contains(QStringLiteral("Person 0 ")));
        QCOMPARE(text.count(QStringLiteral("Person ")), 200);

        // A family the standard fonts do not stand for.
        pdf = writeReport(dir, "DejaVu Serif", {{QStringLiteral("Köln"), QStringLiteral("3,00 €")}});
        QVERIFY(!onlyStandardFonts(pdf));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Köln")));
    }
};

ORVANTA_TEST(TestStandardFontPdf)
#include "tst_standardfontpdf.moc"
