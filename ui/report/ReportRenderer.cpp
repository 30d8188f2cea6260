/*
 * Draws laid-out report pages onto one of two canvases: a QPainter target (the preview, a printer
 * or Qt's PDF writer), or a hand-written PDF that uses only the standard fonts. paintPlacements is
 * the shared path for one page: it paints all shading first through paintShading, then each band
 * through paintBand, which calls the Canvas's shade, text, line, box and rich operations. One
 * FontCache serves a whole output, holding per-item fonts, compiled templates and shaped glyph
 * runs. PainterCanvas holds shaped text back in that cache's batches, so flush must run after a
 * page's placements and before the painter is restored. writePdf tries the standard-font path
 * first and falls back to print through QPdfWriter when the report has rich text or
 * NotInStandardFonts is thrown.
 */
#include "ui/report/ReportRenderer.h"

#include "platform/AppException.h"
#include "ui/report/ReportLayout.h"
#include "ui/report/StandardFontPdf.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextDocument>

#include <map>
#include <optional>
#include <unordered_map>

namespace orvanta {

namespace {

// Layout dots per millimetre: every item rectangle is given in millimetres and is multiplied by
// this to reach the coordinates the canvases use.
constexpr double kDpm = ReportLayout::kDotsPerMm;

// Converts an item's millimetre rectangle to dots and moves it down by y, the band's top, which is
// already in dots and is added unscaled.
QRectF dots(const QRectF& mm, double y)
{
    return QRectF(mm.x() * kDpm, y + mm.y() * kDpm, mm.width() * kDpm, mm.height() * kDpm);
}

// The family falls back to the definition's when the item names none, and the size falls back when
// the item's is zero or less; bold and italic come from the item alone.
QFont fontOf(const ReportDefinition& definition, const ReportFont& own)
{
    QFont font(own.family.isEmpty() ? definition.font.family : own.family);
    const double points = own.size > 0 ? own.size : definition.font.size;
    // Pixel sizes in layout dots keep text the same size on every device the painter is scaled to.
    font.setPixelSize(std::max(1, qRound(points * ReportLayout::kDotsPerInch / 72)));
    font.setBold(own.bold);
    font.setItalic(own.italic);
    return font;
}

// Paints the part of a rich-text item's document that falls on this placement: richFrom to richTo
// are document y-coordinates, and the translation maps richFrom onto the placement's top so that
// the slice lands there.
void paintRich(QPainter& painter, const ReportLayout& layout, const ReportLayout::Placement& placement)
{
    QTextDocument* doc = layout.richDocument(placement.rich);
    if (!doc)
        return;
    const ReportItem& item = *placement.rich;
    // A continued placement carries the rest of a document split over pages, so it starts at
    // placement.y itself rather than at the item's offset inside the band.
    const double top = placement.continued ? placement.y : placement.y + item.rect.y() * kDpm;
    // save and restore undo the translation and the clip, so later bands draw in page coordinates
    // again.
    painter.save();
    painter.translate(item.rect.x() * kDpm, top - placement.richFrom);
    const QRectF slice(0, placement.richFrom, doc->textWidth(), placement.richTo - placement.richFrom);
    painter.setClipRect(slice, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    // Lines touching the slice's edges belong to the neighbouring page: without the inset they
    // would be written there too, invisible but found by search and copy.
    context.clip = slice.adjusted(0, 1, 0, -1);
    context.palette.setColor(QPalette::Text, item.color);
    doc->documentLayout()->draw(&painter, context);
    painter.restore();
}

// A text's hash and equality for the shaped-text cache, so that a cell's view of its row is
// looked up without becoming a string of its own.
struct TextHash {
    using is_transparent = void;
    // Hash and equality both take views, so stored QStrings and a looked-up QStringView hash and
    // compare alike; is_transparent lets find accept the view directly.
    size_t operator()(QStringView text) const noexcept { return qHash(text); }
};
struct TextEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};

// Fonts, their metrics, the compiled template and the glyphs of the texts already drawn, per
// item: shaping a cell's text is most of a long report's time, and most cells repeat (dates,
// times, directions).
class FontCache {
public:
    // A text's glyphs at positions relative to its start, and its width in dots.
    struct Shaped {
        QGlyphRun run; // empty when the font lacks a glyph: then drawText finds a fallback
        double width = 0;
    };
    // Everything that depends on one item alone: built on its first use, then reused for every row
    // the item is drawn in.
    struct Entry {
        QFont font;
        QFontMetricsF metrics;
        QRawFont raw;
        double ascent = 0;
        double lineHeight = 0;
        // The item's text compiled by the layout; expand fills it per row and page.
        ReportLayout::Template templ;
        std::unordered_map<QString, Shaped, TextHash, TextEqual> texts;
        // Outer empty means not yet looked up; inner empty means no standard font fits, so the
        // standard-font canvas gives up on this item.
        std::optional<std::optional<int>> standardFont; // StandardFontPdf's font, once asked
    };

    // Keyed by the item's address, so the cache is tied to the items of the layout it was first
    // used with.
    Entry& of(const ReportLayout& layout, const ReportItem& item)
    {
        auto it = m_entries.find(&item);
        if (it == m_entries.end()) {
            const QFont font = fontOf(layout.definition(), item.font);
            const QFontMetricsF metrics(font);
            it = m_entries
                     .emplace(&item, Entry{font, metrics, QRawFont::fromFont(font), metrics.ascent(),
                                           metrics.ascent() + metrics.descent(), layout.compile(item.text), {}, {}})
                     .first;
        }
        return it->second;
    }

    // Glyph positions are whole layout dots (1/1200 inch, far below what any printer shows):
    // a PDF then carries short whole numbers for every glyph, which makes it smaller and quicker
    // to write and compress.
    const Shaped& shape(Entry& entry, QStringView text)
    {
        if (auto found = entry.texts.find(text); found != entry.texts.end())
            return found->second;
        // Once an item has collected more than kMaxTexts distinct texts, its cache starts over
        // rather than growing without bound.
        if (entry.texts.size() > kMaxTexts)
            entry.texts.clear();
        Shaped shaped;
        const QString string = text.toString();
        const QList<quint32> glyphs = entry.raw.isValid() ? entry.raw.glyphIndexesForString(string) : QList<quint32>();
        // The fast path needs one valid glyph for each UTF-16 unit: glyph 0 is the missing glyph,
        // and a count that differs from the string's length would misplace the positions, so such
        // texts take the fallback below.
        if (!glyphs.isEmpty() && !glyphs.contains(0u) && glyphs.size() == string.size()) {
            const QList<QPointF> advances = entry.raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
            QList<QPointF> positions;
            positions.reserve(glyphs.size());
            double x = 0;
            // Each glyph sits at the rounded sum of the advances before it: advances 10.4 and 10.4
            // give positions 0 and 10 and a width of 21, so rounding never drifts by more than
            // half a dot.
            for (const QPointF& advance : advances) {
                positions.append(QPointF(std::round(x), 0));
                x += advance.x();
            }
            shaped.run.setRawFont(entry.raw);
            shaped.run.setGlyphIndexes(glyphs);
            shaped.run.setPositions(positions);
            shaped.width = std::round(x);
        } else {
            // No run is built: the text is drawn later through drawText, and only its width is
            // needed here for alignment and eliding.
            shaped.width = entry.metrics.horizontalAdvance(string);
        }
        // Stored under an owning QString, because the view may point into a buffer that the next
        // cell overwrites.
        return entry.texts.emplace(string, std::move(shaped)).first->second;
    }

    // The glyphs of one page, gathered per font and colour and drawn in one run each: a PDF
    // writer's cost is mostly per call, not per glyph.
    void add(Entry& entry, const QColor& color, const Shaped& shaped, const QPointF& at)
    {
        // Batches are keyed by entry and colour; glyphs of one page accumulate here until flush.
        Batch& batch = m_batches[{&entry, color.rgba()}];
        batch.glyphs += shaped.run.glyphIndexes();
        // The origin is rounded as well, so every glyph stays on whole dots.
        const QPointF origin(std::round(at.x()), std::round(at.y()));
        for (const QPointF& p : shaped.run.positions())
            batch.positions.append(p + origin);
    }
    // Draws each pending batch once and empties it while keeping its key for the next page;
    // positions are in the current page's coordinates, so this must run before that page's
    // transform is restored.
    void flush(QPainter& painter)
    {
        for (auto& [key, batch] : m_batches) {
            // A key left over from an earlier page with nothing added since is skipped.
            if (batch.glyphs.isEmpty())
                continue;
            QGlyphRun run;
            run.setRawFont(key.first->raw);
            run.setGlyphIndexes(batch.glyphs);
            run.setPositions(batch.positions);
            painter.setPen(QColor::fromRgba(key.second));
            painter.drawGlyphRun(QPointF(0, 0), run);
            batch.glyphs.clear();
            batch.positions.clear();
        }
    }

    QString scratch; // a compound cell's text, reused from cell to cell

private:
    struct Batch {
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    static constexpr size_t kMaxTexts = 20000;
    // Entry pointers serve as keys safely in this map because unordered_map keeps its elements in
    // place when it rehashes.
    std::map<std::pair<Entry*, QRgb>, Batch> m_batches;
    std::unordered_map<const ReportItem*, Entry> m_entries;
};

// Where a page's drawing goes: a painter (the preview, a printer, Qt's PDF writer), or a PDF
// file in the standard fonts. Coordinates are layout dots below the printable area's top left.
class Canvas {
public:
    virtual ~Canvas() = default;
    // Rectangles are in dots; one call carries all of a page's rectangles of one colour.
    virtual void shade(const QColor& colour, const QList<QRectF>& rects) = 0;
    // shaped may hold an empty run, and the plain text is passed as well for canvases that write
    // characters rather than glyphs.
    virtual void text(FontCache::Entry& font, const QColor& color, const FontCache::Shaped& shaped,
                      const QPointF& baseline, QStringView text) = 0;
    virtual void line(const QLineF& line, const QColor& color, double width) = 0;
    virtual void box(const QRectF& box, const QColor& fill, const QColor& pen, double width) = 0;
    virtual void rich(const ReportLayout& layout, const ReportLayout::Placement& placement) = 0;
};

// Draws under the painter's current transform, which paintPageWith sets to layout dots; shaped
// text goes to the FontCache's batches and reaches the painter only at flush.
class PainterCanvas final : public Canvas {
public:
    PainterCanvas(QPainter& painter, FontCache& fonts)
        : m_painter(painter)
        , m_fonts(fonts)
    {
    }
    void shade(const QColor& colour, const QList<QRectF>& rects) override
    {
        m_painter.save();
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(colour);
        m_painter.drawRects(rects.constData(), int(rects.size()));
        m_painter.restore();
    }
    void text(FontCache::Entry& font, const QColor& color, const FontCache::Shaped& shaped, const QPointF& baseline,
              QStringView text) override
    {
        if (!shaped.run.isEmpty()) {
            m_fonts.add(font, color, shaped, baseline);
            return;
        }
        m_painter.setPen(color);
        m_painter.setFont(font.font);
        m_painter.drawText(baseline, text.toString());
    }
    void line(const QLineF& line, const QColor& color, double width) override
    {
        m_painter.setPen(QPen(color, width));
        m_painter.drawLine(line);
    }
    void box(const QRectF& box, const QColor& fill, const QColor& pen, double width) override
    {
        // An invalid fill colour means no fill; a width of zero or less means no border.
        if (fill.isValid())
            m_painter.fillRect(box, fill);
        if (width > 0) {
            m_painter.setPen(QPen(pen, width));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRect(box);
        }
    }
    void rich(const ReportLayout& layout, const ReportLayout::Placement& placement) override
    {
        paintRich(m_painter, layout, placement);
    }

private:
    QPainter& m_painter;
    FontCache& m_fonts;
};

// What the standard fonts cannot show: the report is written by Qt's PDF writer instead.
struct NotInStandardFonts {};

// Writes through StandardFontPdf, adding the page margins as origin because the PDF's coordinates
// start at the paper's corner; text that maps onto no standard face or WinAnsi throws
// NotInStandardFonts.
class StandardPdfCanvas final : public Canvas {
public:
    StandardPdfCanvas(StandardFontPdf& pdf, const QPointF& origin)
        : m_pdf(pdf)
        , m_origin(origin)
    {
    }
    void shade(const QColor& colour, const QList<QRectF>& rects) override
    {
        for (const QRectF& r : rects)
            m_pdf.fillRect(r.translated(m_origin), colour);
    }
    void text(FontCache::Entry& font, const QColor& color, const FontCache::Shaped&, const QPointF& baseline,
              QStringView text) override
    {
        // Looked up once per entry and remembered, including a negative answer.
        if (!font.standardFont)
            font.standardFont = StandardFontPdf::fontFor(font.font);
        // The throw ends the whole standard-font write; writePdf then empties the file and writes
        // it again with Qt's writer.
        if (!*font.standardFont || !StandardFontPdf::encodable(text))
            throw NotInStandardFonts{};
        // The pixel size is in dots, the same units as the page transform StandardFontPdf writes,
        // so it serves as the font size directly.
        m_pdf.text(**font.standardFont, font.font.pixelSize(), color, baseline + m_origin, StandardFontPdf::literal(text));
    }
    void line(const QLineF& line, const QColor& color, double width) override
    {
        m_pdf.line(line.p1() + m_origin, line.p2() + m_origin, color, width);
    }
    void box(const QRectF& box, const QColor& fill, const QColor& pen, double width) override
    {
        if (fill.isValid())
            m_pdf.fillRect(box.translated(m_origin), fill);
        if (width > 0)
            m_pdf.strokeRect(box.translated(m_origin), pen, width);
    }
    // writePdf takes this path only when hasRichText found no rich item, so this is not reached
    // from there.
    void rich(const ReportLayout&, const ReportLayout::Placement&) override { throw NotInStandardFonts{}; }

private:
    StandardFontPdf& m_pdf;
    QPointF m_origin;
};

// Draws one placement, a band instance at placement.y for one data row; a continued placement is
// only the rest of a split rich-text item, so only that is drawn.
void paintBand(Canvas& canvas, const ReportLayout& layout, const ReportLayout::Placement& placement, int pageIndex,
               FontCache& fonts)
{
    const ReportBand& band = *placement.band;
    if (placement.continued) {
        canvas.rich(layout, placement);
        return;
    }
    for (const ReportItem& item : band.items) {
        switch (item.kind) {
        case ReportItem::Kind::Text: {
            FontCache::Entry& font = fonts.of(layout, item);
            const QRectF box = dots(item.rect, placement.y);
            // The template is filled for this placement's row and page; an empty result draws
            // nothing.
            QStringView text = layout.expand(font.templ, placement.row, pageIndex, fonts.scratch);
            if (text.isEmpty())
                break;
            // Placed by hand rather than through drawText(rect, flags): the same result for one
            // line, without a text layout per cell.
            const FontCache::Shaped* shaped = &fonts.shape(font, text);
            QString elided;
            // Too wide: the text is cut with an ellipsis to the box width and shaped again, so the
            // glyphs match the shortened text; elided keeps that string alive while text views it.
            if (shaped->width > box.width()) {
                elided = font.metrics.elidedText(text.toString(), Qt::ElideRight, box.width());
                text = elided;
                shaped = &fonts.shape(font, text);
            }
            const double width = shaped->width;
            const Qt::Alignment h = item.align & Qt::AlignHorizontal_Mask;
            // With a box from 100 to 400 and a width of 100, right alignment gives x 300, centring
            // gives 200, and anything else 100.
            const double x = h == Qt::AlignRight ? box.right() - width
                : h == Qt::AlignHCenter          ? box.left() + (box.width() - width) / 2
                                                 : box.left();
            const Qt::Alignment v = item.align & Qt::AlignVertical_Mask;
            const double lineHeight = font.lineHeight;
            // Centring is the default: box top 0, height 60 and line height 40 give a top of 10,
            // and the baseline is that top plus the ascent.
            const double top = v == Qt::AlignTop ? box.top()
                : v == Qt::AlignBottom           ? box.bottom() - lineHeight
                                                 : box.top() + (box.height() - lineHeight) / 2;
            canvas.text(font, item.color, *shaped, QPointF(x, top + font.ascent), text);
            break;
        }
        case ReportItem::Kind::RichText:
            // A band may list several rich items; only the one this placement belongs to is
            // painted here.
            if (&item == placement.rich)
                canvas.rich(layout, placement);
            break;
        case ReportItem::Kind::Line:
            // Lines are at least one dot wide, so a pen width of zero still shows.
            canvas.line(QLineF(item.rect.topLeft() * kDpm, item.rect.bottomRight() * kDpm).translated(0, placement.y),
                        item.color, std::max(item.penWidth * kDpm, 1.0));
            break;
        case ReportItem::Kind::Box:
            canvas.box(dots(item.rect, placement.y), item.fill, item.color, item.penWidth * kDpm);
            break;
        }
    }
}

// The shaded rows of a page, first and in one call per colour: bands do not overlap, so nothing
// a band draws lies under another band's shade.
void paintShading(Canvas& canvas, const ReportLayout& layout, const QList<ReportLayout::Placement>& placements)
{
    std::map<QRgb, QList<QRectF>> shades;
    // Shades span the printable width, rounded to whole dots like the rows.
    const double width = std::round(layout.definition().printable().width() * kDpm);
    for (const ReportLayout::Placement& placement : placements) {
        // A continued rich-text placement is no row of its own and gets no shade.
        if (placement.continued || !layout.isShaded(*placement.band, placement.row))
            continue;
        // Whole dots, top and bottom rounded alike, so that neighbouring rows neither gap nor overlap.
        const double top = std::round(placement.y);
        // A row at 10.4 dots and 20.3 dots high covers 10 to 31; the next row, at 30.7, starts at
        // 31 as well.
        const double bottom = std::round(placement.y + placement.band->height * kDpm);
        shades[placement.band->shade.rgba()].append(QRectF(0, top, width, bottom - top));
    }
    for (const auto& [colour, rects] : shades)
        canvas.shade(QColor::fromRgba(colour), rects);
}

void paintPlacements(Canvas& canvas, const ReportLayout& layout, int pageIndex, FontCache& fonts)
{
    // A page index outside the layout draws nothing.
    if (pageIndex < 0 || pageIndex >= layout.pageCount())
        return;
    const QList<ReportLayout::Placement>& placements = layout.page(pageIndex).placements;
    paintShading(canvas, layout, placements);
    for (const ReportLayout::Placement& placement : placements)
        paintBand(canvas, layout, placement, pageIndex, fonts);
}

// Maps the paper, in dots, onto target: white background, a scale that makes the whole paper fill
// the target, a clip to the paper, then a move to the printable area's corner, where placement
// coordinates start.
void paintPageWith(QPainter& painter, const ReportLayout& layout, int pageIndex, const QRectF& target, FontCache& fonts)
{
    const QSizeF paper = layout.paperDots();
    painter.save();
    painter.fillRect(target, Qt::white);
    painter.translate(target.topLeft());
    painter.scale(target.width() / paper.width(), target.height() / paper.height());
    painter.setClipRect(QRectF(QPointF(0, 0), paper), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QMarginsF& margins = layout.definition().margins;
    painter.translate(margins.left() * kDpm, margins.top() * kDpm);
    PainterCanvas canvas(painter, fonts);
    paintPlacements(canvas, layout, pageIndex, fonts);
    // The batched glyphs are drawn while the page transform is still in effect; restore then
    // returns the painter to its state before the page.
    fonts.flush(painter);
    painter.restore();
}

} // namespace

// Each call builds its own FontCache, so nothing is shared between separately painted pages.
void ReportRenderer::paintPage(QPainter& painter, const ReportLayout& layout, int pageIndex, const QRectF& target)
{
    FontCache fonts;
    paintPageWith(painter, layout, pageIndex, target, fonts);
}

// Lays out everything first so that pageCount is final; from and to are 1-based and clamped to the
// report, and nothing is printed when the range is empty or copies is not positive.
void ReportRenderer::print(QPagedPaintDevice* device, ReportLayout& layout, int from, int to, int copies)
{
    if (!device)
        throw AppException(QStringLiteral("Es ist kein Drucker mehr verfügbar."));
    layout.layoutAll();
    // From 0 and to 99 on a five-page report print pages 1 to 5.
    from = std::max(from, 1);
    to = std::min(to, layout.pageCount());
    if (copies <= 0 || from > to)
        return;
    const QSizeF paper = layout.definition().paper;
    // The page size is given upright with the orientation separately: paper of 297 by 210 mm
    // becomes 210 by 297 in landscape.
    const bool landscape = paper.width() > paper.height();
    const QPageSize size(landscape ? paper.transposed() : paper, QPageSize::Millimeter);
    // paintPageWith applies the report's own margins, so the printer is asked to print the full
    // page without margins of its own.
    if (auto* printer = dynamic_cast<QPrinter*>(device))
        printer->setFullPage(true);
    device->setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(device))
        throw AppException(QStringLiteral("Der Drucker oder die Datei nimmt den Bericht nicht an."));
    const double dpi = device->logicalDpiX();
    // The target covers the paper in device pixels: 210 mm at 300 dpi is 210 / 25.4 · 300, about
    // 2480.
    const QRectF target(0, 0, paper.width() / 25.4 * dpi, paper.height() / 25.4 * device->logicalDpiY());
    // Shared by every copy and page, so texts shaped once are reused throughout the job.
    FontCache fonts;
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int page = from; page <= to; ++page) {
            // newPage comes before every page but the first; on a refusal the painter is ended
            // before throwing.
            if (!first && !device->newPage()) {
                painter.end();
                throw AppException(QStringLiteral("Der Drucker hat den Auftrag abgebrochen (Seite %1).").arg(page));
            }
            first = false;
            // Pages are 1-based here and 0-based in the layout.
            paintPageWith(painter, layout, page - 1, target, fonts);
        }
    }
    if (!painter.end())
        throw AppException(QStringLiteral("Der Bericht konnte nicht vollständig ausgegeben werden."));
    // A printer that failed while pages were painted says so only in its state.
    if (auto* printer = dynamic_cast<QPrinter*>(device);
        printer && (printer->printerState() == QPrinter::Error || printer->printerState() == QPrinter::Aborted))
        throw AppException(QStringLiteral("Der Drucker hat den Auftrag abgebrochen."));
}

namespace {

// Any rich item anywhere sends writePdf straight to Qt's writer, since the standard-font canvas
// cannot draw it.
bool hasRichText(const ReportDefinition& definition)
{
    for (const ReportBand& band : definition.bands) {
        for (const ReportItem& item : band.items) {
            if (item.kind == ReportItem::Kind::RichText)
                return true;
        }
    }
    return false;
}

// An empty title falls back to the report's name.
QString pdfTitle(const ReportLayout& layout)
{
    return layout.definition().title.isEmpty() ? layout.definition().name : layout.definition().title;
}

// The whole report in the standard fonts, page by page; throws NotInStandardFonts at the first
// thing they cannot show, AppException when the device fails.
void writeStandardPdf(QFile& file, ReportLayout& layout)
{
    // StandardFontPdf gets the dot resolution so that it can scale dots to points itself.
    StandardFontPdf pdf(file, ReportLayout::kDotsPerInch, pdfTitle(layout));
    const QMarginsF& margins = layout.definition().margins;
    StandardPdfCanvas canvas(pdf, QPointF(margins.left() * kDpm, margins.top() * kDpm));
    FontCache fonts;
    // Laid out in full before counting pages, so the loop sees every page.
    layout.layoutAll();
    for (int page = 0; page < layout.pageCount(); ++page) {
        pdf.beginPage(layout.definition().paper);
        paintPlacements(canvas, layout, page, fonts);
        pdf.endPage();
    }
    // finish reports whether every write went through; the file supplies the error text.
    if (!pdf.finish())
        throw AppException(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(file.fileName(), file.errorString()));
}

} // namespace

// Opens and truncates the file once; the standard-font attempt and Qt's writer both write into
// this same QFile.
void ReportRenderer::writePdf(const QString& path, ReportLayout& layout)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppException(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(path, file.errorString()));
    bool written = false;
    if (!hasRichText(layout.definition())) {
        try {
            writeStandardPdf(file, layout);
            written = true;
        } catch (const NotInStandardFonts&) {
            // Another font or a character outside WinAnsi: Qt's writer embeds what it needs.
            file.seek(0);
            // Truncated as well as rewound, so no bytes of the first attempt remain beyond the end
            // of Qt's shorter output.
            file.resize(0);
        }
    }
    if (!written) {
        QPdfWriter writer(&file);
        // With the writer's resolution equal to the layout's, print's target is the paper in
        // layout dots, so the page scale is about 1.
        writer.setResolution(int(ReportLayout::kDotsPerInch));
        writer.setCreator(QStringLiteral("Orvanta"));
        writer.setTitle(pdfTitle(layout));
        // The widest range; print clamps it to the page count.
        print(&writer, layout, 1, std::numeric_limits<int>::max());
    }
    // Both the flush and the file's error state are checked, so a write that failed earlier on
    // either path is reported here.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        throw AppException(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(path, file.errorString()));
}

} // namespace orvanta
