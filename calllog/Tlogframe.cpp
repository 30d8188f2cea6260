/*
 * Shows the call log in a grid and keeps it current. The data module's log data set is bound to
 * the grid view through a record-store source, with columns that carry their own sort texts,
 * images and widths, plus actions, a popup menu with a column menu, and a search panel. Firstep
 * opens the log in one of two ways: view mode 0 reads the whole log in the background, and view
 * mode 1 reads one day synchronously; it then restores the stored layout and posts the caption and
 * status to the host. In mode 0, Refresh_View patches the held rows: it compares database change
 * counters, read before each reading, with the data module's journal of this program's own
 * changes, and reloads everything when they disagree. bindSource fills the shared field indexes
 * that the display rules read, and detachSource resets them; the focused call's fields are copied
 * into the data module's CurLog fields, which decide whether the actions are enabled.
 */
#include "calllog/Tlogframe.h"

#include "calllog/LogImages.h"
#include "calllog/LogStatements.h"
#include "dbgrid/RecordStoreGridSource.h"
#include "db/FbStatement.h"
#include "db/TDM2.h"
#include "db/TDM2Statements.h"
#include "db/TransactionWork.h"
#include "phone/PhoneNumbers.h"
#include "platform/AppException.h"
#include "ui/dialogs/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/ErrorLog.h"
#include "platform/ProgramFolder.h"
#include "platform/WindowMessages.h"
#include "ui/grid/GridColumnMenu.h"
#include "ui/grid/GridController.h"
#include "ui/grid/GridLayoutPersistence.h"
#include "ui/grid/GridSearchPanel.h"
#include "ui/grid/GridUpdateLock.h"
#include "ui/grid/GridView.h"
#include "ui/grid/ListFrameScaffold.h"
#include "ui/label/TVKCutLabel.h"
#include "ui/scheme/ColorScheme.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include <array>
#include <limits>

namespace orvanta {
namespace {

// Every error report's location starts with this prefix, followed by the method's name.
const QString kLabel = QStringLiteral("# Logframe - ");
// Passed to the layout persistence as the name of the view it stores.
const QString kView = QStringLiteral("2");
// The sort texts are returned as byte views, so they must outlive every call. Being constexpr
// views of literals, they stay valid for the program's life.
constexpr QByteArrayView kUnbekannt("Unbekannt");
constexpr QByteArrayView kEingang("Eingang");
constexpr QByteArrayView kAusgang("Ausgang");
// Below about this many calls one thread reads the log as quickly as two (the second
// attachment and the split cost a few milliseconds).
qint64 g_splitSpan = 50'000;

// Column names of the view, also the layout file's keys.
const QString kPrefix = QStringLiteral("cxGrid1DBTableView1");

QString columnName(const char* field)
{
    // For example, "TSDATE" gives "cxGrid1DBTableView1TSDATE". The same name finds a column when
    // it is hidden and names the field in filter conditions, so both uses must build it here.
    return kPrefix + QLatin1String(field);
}

// The service names as the bytes the grid sorts by; built once, kept for the program's life.
QByteArrayView serviceNameBytes(qint64 code)
{
    // Static, so the views handed out stay valid. Index i holds the Latin-1 bytes of
    // ServiceName(i), for codes 0 through 22.
    static const std::array<QByteArray, 23> names = [] {
        std::array<QByteArray, 23> n;
        for (int i = 0; i < 23; ++i)
            n[static_cast<size_t>(i)] = ServiceName(i).toLatin1();
        return n;
    }();
    // A code outside 0..22 gets an empty view rather than "Unbekannt".
    if (code < 0 || code > 22)
        return {};
    return names[static_cast<size_t>(code)];
}

using ViewLock = GridUpdateLock;

} // namespace

// Field indexes of the bound store, resolved once per opening so the display rules, which run
// for every row while sorting a million calls, never look a name up.
struct LogFieldIndexes {
    // -1 means that no store is bound or that the store lacks the field. Every display rule checks
    // for -1 before reading.
    int lid = -1;
    int cid = -1;
    int abid = -1;
    int ctype = -1;
    int service = -1;
    int fromphone = -1;
    int frombez = -1;
    int onmsn = -1;
    int onbez = -1;
};

// The order matters: buildLayout creates m_view, which buildColumns and buildActions use. The
// source and the data set's signals exist only when there is a data module.
Tlogframe::Tlogframe(TDM2* dm, QWidget* parent)
    : LogListFrame(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("logframe"));
    buildLayout();
    buildColumns();
    buildActions();
    if (m_dm) {
        // The source wraps the log's store from the start, but it reaches the view only in
        // bindSource, once the data set is active.
        m_source = std::make_unique<RecordStoreGridSource>(m_dm->ibcds_log.store());
        // Whoever closes the log (the data module going down, another frame) must not leave the
        // grid reading a store that is gone.
        connect(&m_dm->ibcds_log, &DataSet::aboutToClose, this, [this] {
            // Refresh_View sets m_refreshing around a synchronous refresh, which closes the data
            // set. The binding then stays, and the grid is re-synced afterwards with
            // sourceChanged; if the refresh throws, Refresh_View detaches itself.
            if (!m_refreshing)
                detachSource();
        });
        // Background reading: batches arrive, a reload replaces the rows, and the load ends. Each
        // of these signals has its own handler below.
        connect(&m_dm->ibcds_log, &DataSet::rowsArrived, this, &Tlogframe::rowsArrived);
        connect(&m_dm->ibcds_log, &DataSet::rowsReplaced, this, &Tlogframe::rowsReplaced);
        connect(&m_dm->ibcds_log, &DataSet::loadFinished, this, &Tlogframe::loadFinished);
    }
    connect(m_view, &GridView::focusedRecordChanged, this, &Tlogframe::TableViewFocusedRecordChanged);
    // The enabled state is brought up to date first, so the remark opens only when a call is
    // focused and the database is connected.
    connect(m_view, &GridView::rowDoubleClicked, this, [this](int) {
        lf_bemerkungUpdate();
        if (m_lfBemerkung->isEnabled())
            m_lfBemerkung->trigger();
    });
    connect(m_view, &GridView::keyPressed, this, [this](int key, Qt::KeyboardModifiers) {
        // Delete removes the focused call; Enter opens it, like a double click.
        QAction* action = key == Qt::Key_Delete                              ? m_lfDelitem
                          : (key == Qt::Key_Return || key == Qt::Key_Enter) ? m_lfBemerkung
                                                                              : nullptr;
        if (!action)
            return;
        // Same check as for the double click: a disabled action is not triggered.
        lf_bemerkungUpdate();
        if (action->isEnabled())
            action->trigger();
    });
    connect(m_view, &GridView::rowContextMenuRequested, this, &Tlogframe::showPopup);
    connect(m_view, &GridView::columnDraggedOut, this, &Tlogframe::cxGrid1DBTableView1ColumnPosChanged);
    // The Today, ThisWeek and ThisMonth filter operators that SetNewFilter uses take their day
    // from the clock. LID is the key that focusKey locates records by.
    controller()->setTodayProvider([] { return Clock::today(); });
    controller()->setKeyField(QStringLiteral("LID"));
    // Sets the two actions' enabled state from the connection and the focused call, which
    // clearFocusedRecord leaves at -1.
    lf_bemerkungUpdate();
}

Tlogframe::~Tlogframe()
{
    // The grid must not outlive the source it reads.
    if (m_view)
        m_view->setSource(nullptr);
}

GridController* Tlogframe::controller() const
{
    return m_view->controller();
}

// The whole log (mode 0) and the one-day view (mode 1) keep separate layout files.
QString Tlogframe::layoutFile(int viewMode)
{
    return programFile(viewMode == 1 ? QStringLiteral("VStoreLK") : QStringLiteral("VStoreL"));
}

// ---------------------------------------------------------------------------------------------
// Construction

void Tlogframe::buildLayout()
{
    // One file for each view mode, both set before any restore or store names a mode.
    m_layouts = std::make_unique<GridLayoutPersistence>(kView);
    m_layouts->setFile(0, layoutFile(0));
    m_layouts->setFile(1, layoutFile(1));
    m_scaffold = std::make_unique<ListFrameScaffold>(this);
    m_fp3 = m_scaffold->panel();
    // The panel and caption label are owned by the scaffold; m_cl1 receives every caption that
    // UpdateLogCaption builds.
    m_cl1 = m_scaffold->caption();

    // The search panel: collapsed and disabled until the user opens it.
    m_searchPanel = new GridSearchPanel({QStringLiteral("Datum"), QStringLiteral("Zeit"), QStringLiteral("Anrufer"),
                                         QStringLiteral("An"), QStringLiteral("Status"), QStringLiteral("Bemerkung"),
                                         QStringLiteral("Region")},
                                        m_fp3);
    // The captions given to the panel are mapped back to columns by caption in
    // ADVSearchStartClick, so they must match the captions given in buildColumns.
    connect(m_searchPanel, &GridSearchPanel::searchRequested, this, &Tlogframe::ADVSearchStartClick);
    connect(m_searchPanel, &GridSearchPanel::clearRequested, this, &Tlogframe::L3Click);
    connect(m_searchPanel, &GridSearchPanel::closeRequested, this, &Tlogframe::AdvCloseSearchPanClick);
    m_scaffold->addPanel(m_searchPanel);

    m_view = m_scaffold->addTableView(QStringLiteral("cxGrid1DBTableView1"));
    m_view->setHeaderHeight(21);
    m_view->setAutoWidth(true);
    m_view->setImages(logimages::eaImages());
    // The painter is asked about every cell. paintAbidCell returns false for all other columns, so
    // they keep the default painting.
    m_view->setCellPainter([this](QPainter& p, const GridCellInfo& cell) { return paintAbidCell(p, cell); });
}

void Tlogframe::buildColumns()
{
    // The display rules read the field indexes of the bound store through this pointer.
    auto fields = std::make_shared<LogFieldIndexes>();
    // Each display rule captures a copy of this pointer. bindSource and detachSource change the
    // indexes in place, so the columns never need rebuilding when the store changes.
    m_fieldIndexes = fields;

    // The design widths suit a narrow 8-point font; a wider one gets them in proportion, so that
    // a date still fits its column.
    const double scale =
        std::max(1.0, m_view->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) / 56.0);
    // Scale worked through: "00.00.0000" measuring 70 pixels gives 70/56 = 1.25, so a design width
    // of 160 becomes 200 (160 × 1.25 + 0.5, truncated). Narrower fonts keep scale 1. A width of 0
    // leaves the column's own default width.
    const auto add = [scale](const char* field, const QString& caption, int tag, int width, bool visible) {
        GridColumn c;
        c.name = columnName(field);
        c.fieldName = QLatin1String(field);
        c.caption = caption;
        c.tag = tag;
        if (width > 0)
            c.width = static_cast<int>(width * scale + 0.5);
        c.visible = visible;
        return c;
    };
    const std::shared_ptr<const LogFieldIndexes> fx = fields;

    // LID is the hidden key. It is used by focusKey, FocusLastRecord and readChanges, and is kept
    // out of sorting, grouping, moving and the column menu.
    GridColumn lid = add("LID", {}, 0, 0, false);
    lid.sortable = lid.groupable = lid.movable = false;
    lid.showInColumnMenu = false;
    m_view->addColumn(lid);
    // Dates, times, the direction and the called line are never cut and never widen; the free
    // space goes to the caller, the status and the remark. A stored layout keeps its own widths,
    // within these minimums.
    const auto fixedToContent = [this](GridColumn& c, const QStringList& samples, bool image = false,
                                       bool sorted = false) {
        // The minimum is measured from the samples and the caption, with room for an image or a
        // sort mark when asked. The width is set to that minimum.
        c.minWidth = m_view->contentWidth(samples, c.caption, image, sorted);
        c.width = c.minWidth;
        c.stretches = false;
    };
    // The tag links a column to its column-menu entry in buildActions: tag 1 is the entry
    // "Datum1". Columns with tag 0 have no entry.
    GridColumn tsdate = add("TSDATE", QStringLiteral("Datum"), 1, 70, true);
    // Only the date and time reserve room for the sort mark, as CheckSorting sorts by them when
    // nothing else is sorted.
    fixedToContent(tsdate, {QStringLiteral("00.00.0000")}, false, true); // sorted by default
    m_view->addColumn(tsdate);
    GridColumn tstime = add("TSTIME", QStringLiteral("Zeit"), 2, 51, true);
    fixedToContent(tstime, {QStringLiteral("00:00:00")}, false, true);
    m_view->addColumn(tstime);
    // TS stays hidden and out of the column menu.
    GridColumn ts = add("TS", {}, 0, 40, false);
    ts.showInColumnMenu = false;
    m_view->addColumn(ts);

    GridColumn ctype = add("CTYPE", QStringLiteral("Verbindung"), 8, 80, true);
    // Sorting goes by the shown word, not by the stored code. A null or unreadable value, or a
    // code other than 0 or 1, gives "Unbekannt"; for example, code 1 sorts as "Ausgang".
    ctype.sortText = [fx](const GridSource& s, quint32 row) -> QByteArrayView {
        if (fx->ctype < 0 || s.isNull(row, fx->ctype))
            return kUnbekannt;
        qint64 v = -1;
        // The view is only ever given m_source, a RecordStoreGridSource, which this cast relies
        // on.
        if (!static_cast<const RecordStoreGridSource&>(s).integerOf(row, fx->ctype, v))
            return kUnbekannt;
        return v == 0 ? kEingang : v == 1 ? kAusgang : kUnbekannt;
    };
    // The image index follows the code: 0 gives image 0 and 1 gives image 1. Any other code, a
    // missing field or an unreadable value gives -1, meaning no image.
    ctype.imageIndex = [fx](const GridSource& s, quint32 row) {
        qint64 v = -1;
        if (fx->ctype < 0 || !static_cast<const RecordStoreGridSource&>(s).integerOf(row, fx->ctype, v))
            return -1;
        return v == 0 ? 0 : v == 1 ? 1 : -1;
    };
    // The three words that the sort text can yield set the minimum width, with room for the image.
    fixedToContent(ctype, {QStringLiteral("Eingang"), QStringLiteral("Ausgang"), QStringLiteral("Unbekannt")}, true);
    m_view->addColumn(ctype);

    // Hidden at first. It sorts by the service's name, and an unreadable code sorts as
    // "Unbekannt".
    GridColumn service = add("SERVICE", QStringLiteral("ISDN-Service"), 6, 62, false);
    service.sortText = [fx](const GridSource& s, quint32 row) -> QByteArrayView {
        qint64 code = 0;
        if (fx->service < 0 || !static_cast<const RecordStoreGridSource&>(s).integerOf(row, fx->service, code))
            return kUnbekannt;
        return serviceNameBytes(code);
    };
    m_view->addColumn(service);

    // The raw caller number is hidden and not sortable. The caller column uses it through
    // nameOrNumber.
    GridColumn fromphone = add("FROMPHONE", QStringLiteral("Anrufernummer"), 0, 0, false);
    fromphone.sortable = fromphone.groupable = fromphone.movable = false;
    m_view->addColumn(fromphone);

    // A name, else the number, else "Unbekannt": for the caller and the called party alike.
    const auto nameOrNumber = [](int nameField, int numberField, const GridSource& s, quint32 row) -> QByteArrayView {
        // An empty name falls back to the number, and a null or empty number falls back to
        // "Unbekannt". The returned views point into the store, so they are valid only while its
        // rows are held.
        if (nameField >= 0) {
            const QByteArrayView name = s.textValue(row, nameField);
            if (!name.isEmpty())
                return name;
        }
        if (numberField >= 0 && !s.isNull(row, numberField)) {
            const QByteArrayView number = s.textValue(row, numberField);
            if (!number.isEmpty())
                return number;
        }
        return kUnbekannt;
    };
    GridColumn frombez = add("FROMBEZ", QStringLiteral("Anrufer"), 3, 160, true);
    // Only a minimum is set here, with no fixed width: the caller keeps its scaled width and takes
    // the free space.
    frombez.minWidth = m_view->contentWidth({QStringLiteral("Unbekannt")}, frombez.caption);
    frombez.sortText = [fx, nameOrNumber](const GridSource& s, quint32 row) {
        return nameOrNumber(fx->frombez, fx->fromphone, s, row);
    };
    m_view->addColumn(frombez);
    // The subscriber and called-number fields are hidden with default widths. ONMSN still feeds
    // the sort text of "An".
    m_view->addColumn(add("FROMSUBB", {}, 0, 0, false));
    m_view->addColumn(add("ONMSN", QStringLiteral("Zielnummer"), 0, 0, false));
    // The region takes a small share: a long place name is cut before the caller's name is.
    GridColumn region = add("REGION", QStringLiteral("Region"), 12, 60, true);
    // The sample sets only the minimum; a longer place name is cut.
    region.minWidth = m_view->contentWidth({QStringLiteral("Düsseldorf")}, region.caption);
    m_view->addColumn(region);
    GridColumn onbez = add("ONBEZ", QStringLiteral("An"), 4, 58, true);
    // Fixed to the width of "Privat", so longer names of the called line are cut.
    fixedToContent(onbez, {QStringLiteral("Privat")});
    onbez.sortText = [fx, nameOrNumber](const GridSource& s, quint32 row) {
        return nameOrNumber(fx->onbez, fx->onmsn, s, row);
    };
    m_view->addColumn(onbez);
    GridColumn status = add("STATUS", QStringLiteral("Status"), 5, 90, true);
    // The minimum fits the longer status texts, so they are not cut at the smallest width.
    status.minWidth = m_view->contentWidth({QStringLiteral("Nicht angenommen"), QStringLiteral("Anrufbeantworter")},
                                           status.caption);
    m_view->addColumn(status);
    GridColumn cid = add("CID", {}, 0, 0, false);
    cid.showInColumnMenu = false;
    m_view->addColumn(cid);
    // No design width, and not groupable. Firstep hides this column in any case, together with
    // CCHARGE and ABID.
    GridColumn ctime = add("CTIME", QStringLiteral("Verbindungszeit"), 9, 0, true);
    ctime.groupable = false;
    m_view->addColumn(ctime);
    GridColumn ccharge = add("CCHARGE", QStringLiteral("Kosten"), 10, 80, true);
    ccharge.groupable = false;
    // Charges are shown with two decimals and the euro sign, right-aligned.
    ccharge.numberFormat = QStringLiteral("0.00 €");
    ccharge.alignment = Qt::AlignRight | Qt::AlignVCenter;
    m_view->addColumn(ccharge);
    GridColumn bemerk = add("BEMERK", QStringLiteral("Bemerkung"), 7, 120, true);
    bemerk.minWidth = m_view->contentWidth({}, bemerk.caption);
    bemerk.groupable = false;
    m_view->addColumn(bemerk);
    // ABID has no caption; paintAbidCell draws it as an icon.
    GridColumn abid = add("ABID", {}, 11, 30, true);
    abid.groupable = false;
    abid.showInColumnMenu = false;
    // The index that addColumn returns is what paintAbidCell compares cell.column with.
    m_abidColumn = m_view->addColumn(abid);
}

void Tlogframe::buildActions()
{
    // Each action is added to the frame itself, so its shortcut works while the frame has focus.
    const auto action = [this](const char* name, const QString& caption, QStyle::StandardPixmap icon) {
        auto* a = new QAction(style()->standardIcon(icon), caption, this);
        a->setObjectName(QLatin1String(name));
        addAction(a);
        return a;
    };
    m_lfBemerkung = action("lf_bemerkung", QStringLiteral("Bemerkung/Detailinformationen"),
                           QStyle::SP_FileDialogDetailedView);
    m_lfDelitem = action("lf_delitem", QStringLiteral("Protokolleintrag löschen"), QStyle::SP_TrashIcon);
    m_lfAttachToContact = action("lf_attachtocontact", QStringLiteral("Eintrag als Kontakt anlegen"),
                                 QStyle::SP_FileDialogNewFolder);
    m_lfOpenContactFromLog = action("lf_opencontactfromlog", QStringLiteral("Zugehörigen Kontakt öffnen"),
                                    QStyle::SP_DirOpenIcon);
    m_lfPlayVoiceboxItem = action("lf_playvoiceboxitem", QStringLiteral("Anrufbeantwortereintrag abhören..."),
                                  QStyle::SP_MediaPlay);
    // Both actions only post a message to the host; the work is done wherever those messages are
    // handled.
    connect(m_lfBemerkung, &QAction::triggered, this, [this] { postMessage(m_host, WMLOGOPENBEMERKUNG, 0, 0); });
    connect(m_lfDelitem, &QAction::triggered, this, [this] { postMessage(m_host, WMDELETELOGITEM, 0, 0); });
    m_lfSearch = action("lf_search", QStringLiteral("Suchen..."), QStyle::SP_FileDialogContentsView);
    // Ctrl+F (the platform's Find) fires only while focus is inside this frame or its children, so
    // it does not clash with other frames.
    m_lfSearch->setShortcut(QKeySequence::Find);
    m_lfSearch->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_lfSearch, &QAction::triggered, this, &Tlogframe::OpenSearchPanel);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("AdvPopupMenu1"));
    m_popup->addAction(m_lfBemerkung);
    m_popup->addSeparator();
    m_popup->addAction(m_lfPlayVoiceboxItem);
    m_popup->addSeparator();
    m_popup->addAction(m_lfAttachToContact);
    m_popup->addAction(m_lfOpenContactFromLog);
    m_popup->addSeparator();
    m_popup->addAction(m_lfDelitem);
    m_popup->addSeparator();
    m_popup->addAction(m_lfSearch);
    m_popup->addSeparator();
    // The column menu places its entries in the popup after the last separator.
    m_columnMenu = new GridColumnMenu(m_view, m_popup, QStringLiteral("Ansicht1"), this);
    // Column-menu clicks go through Datum1Click, which toggles the column with the entry's tag.
    m_columnMenu->setClickHandler([this](QAction* entry) { Datum1Click(entry); });
    struct Entry {
        const char* name;
        const char* caption;
        int tag;
    };
    // The tags 1 through 12 must equal the tags given to the columns in buildColumns: "Region1"
    // (12) toggles REGION, and "AnrufbeantworterNachricht1" (11) toggles ABID.
    static constexpr Entry entries[] = {
        {"Datum1", "Datum", 1},          {"Zeit1", "Zeit", 2},
        {"Anrufer1", "Anrufer", 3},      {"Region1", "Region", 12},
        {"An1", "An", 4},                {"Status1", "Status", 5},
        {"ISDNService1", "ISDN-Service", 6}, {"Bemerkung1", "Bemerkung", 7},
        {"Richtung1", "Verbindung", 8},  {"Verbindungszeit1", "Verbindungszeit", 9},
        {"Kosten1", "Kosten", 10},       {"AnrufbeantworterNachricht1", "Anrufbeantworter-Nachricht", 11},
    };
    for (const Entry& e : entries)
        m_columnMenu->addEntry(QLatin1String(e.name), QString::fromUtf8(e.caption), e.tag);
}

// ---------------------------------------------------------------------------------------------
// Source binding

bool Tlogframe::connected() const
{
    // Needs both a data module and a connected database. The actions and the counters depend on
    // it.
    return m_dm && m_dm->IBDatabase1.isConnected();
}

void Tlogframe::bindSource()
{
    // Without an active data set the grid is detached, so it never reads a closed store.
    if (!m_dm || !m_source || !m_dm->ibcds_log.isActive()) {
        detachSource();
        return;
    }
    const RecordStore& store = m_dm->ibcds_log.store();
    LogFieldIndexes& fx = *m_fieldIndexes;
    // The indexes are resolved again on every bind, because the whole-log query and the one-day
    // query each give their own store. A field the store lacks stays at -1.
    fx.lid = store.fieldIndex(u"LID");
    fx.cid = store.fieldIndex(u"CID");
    fx.abid = store.fieldIndex(u"ABID");
    fx.ctype = store.fieldIndex(u"CTYPE");
    fx.service = store.fieldIndex(u"SERVICE");
    fx.fromphone = store.fieldIndex(u"FROMPHONE");
    fx.frombez = store.fieldIndex(u"FROMBEZ");
    fx.onmsn = store.fieldIndex(u"ONMSN");
    fx.onbez = store.fieldIndex(u"ONBEZ");
    // The source is set last, so the first paint already sees the new indexes.
    m_view->setSource(m_source.get());
}

void Tlogframe::detachSource()
{
    // Resetting to -1 makes every display rule fall back to "Unbekannt" or no image, instead of
    // reading old positions.
    if (controller()->source())
        m_view->setSource(nullptr);
    *m_fieldIndexes = LogFieldIndexes();
}

// ---------------------------------------------------------------------------------------------
// Opening

bool Tlogframe::Firstep(QObject* host)
{
    // Each opening resets the filter name, the focused call, the search, and the no-log,
    // incomplete and pending-refresh flags, before either mode reads.
    ApplyColorScheme();
    m_filterName.clear();
    m_host = host;
    clearFocusedRecord();
    ResetSearchPanel();
    m_noLog = false;
    m_incomplete = false;
    m_refreshPending = false;

    // Mode 0 reads the whole log in the background; mode 1 reads m_logDay synchronously through
    // OpenDBonDay.
    if (m_viewMode == 0) {
        BusyCursor busy;
        ViewLock lock(m_view);
        try {
            if (!m_dm)
                throw AppException(QStringLiteral("Kein Datenmodul vorhanden."));
            DataSet& log = m_dm->ibcds_log;
            // The data set is closed before its command text changes.
            log.close();
            log.setCommandText(QString::fromLatin1(dmsql::kSelectLog));
            // The rows arrive while the window is already usable; the counters are read first,
            // so any change made while they arrive shows at the next refresh.
            m_countersValid = readChangeCounters(m_inserts, m_changes, &m_keysIssued);
            // The journal mark is taken together with the counters, so readChanges counts only
            // this program's changes made after this point.
            m_changesMark = m_dm->logChanges.mark();
            // logFetchParts may split the reading into a newer part and an older part; an empty
            // result reads on one thread.
            log.openInBackground(QString::fromLatin1(logsql::kLogFetchOrder), logFetchParts());
            bindSource();
            // The layout is restored only when the data set opened; then EnsureSorting applies the
            // default sort only if the stored layout sorts nothing.
            if (log.isActive())
                m_layouts->restore(*controller(), 0);
            EnsureSorting();
        } catch (const std::exception& e) {
            // The list's transaction stays open while the list shows (its data set commits on
            // closing), so only the failure path is shared with the other units of work.
            detachSource();
            BusyCursor::resetCursor();
            // The log transaction is rolled back when there is a data module; otherwise the error
            // is only reported.
            rollbackAndReport(m_dm ? &m_dm->logts : nullptr, kLabel + QStringLiteral("Firstep"), e);
        }
    } else if (m_viewMode == 1) {
        // OpenDBonDay reports its own errors. The layout is restored only when its reading
        // succeeded.
        if (OpenDBonDay(m_logDay) && m_dm && m_dm->ibcds_log.isActive()) {
            try {
                ViewLock lock(m_view);
                m_layouts->restore(*controller(), 1);
            } catch (const std::exception& e) {
                reportError(kLabel + QStringLiteral("Firstep"), &e);
            }
        }
        EnsureSorting();
    }

    // After the restore, so that no stored layout can show them.
    m_lfPlayVoiceboxItem->setVisible(false);
    // These actions, columns and menu entries are hidden on every opening, whatever layout was
    // restored.
    m_lfAttachToContact->setVisible(false);
    m_lfOpenContactFromLog->setVisible(false);
    {
        ViewLock lock(m_view);
        // Hidden inside one lock, so the grid updates once for all three columns.
        for (const char* field : {"ABID", "CCHARGE", "CTIME"})
            controller()->setColumnVisible(controller()->columnByName(columnName(field)), false);
    }
    for (const char* entry : {"AnrufbeantworterNachricht1", "Kosten1", "Verbindungszeit1"})
        m_columnMenu->withdrawEntry(QLatin1String(entry));
    // Both modes end the same way: caption, status, column-menu check marks and action states.
    // Firstep returns true even when reading failed, as the failure has been reported.
    UpdateLogCaption();
    PostLogStatus();
    SetTableViewPopup();
    lf_bemerkungUpdate();
    return true;
}

// Reads the calls of one day synchronously, and returns false when reading fails.
bool Tlogframe::OpenDBonDay(QDate day)
{
    bool ok = true;
    {
        // The lock and the busy cursor end with the inner block, before the status and the actions
        // are updated.
        ViewLock lock(m_view);
        BusyCursor busy;
        m_logDay = day;
        try {
            if (!m_dm)
                throw AppException(QStringLiteral("Kein Datenmodul vorhanden."));
            DataSet& log = m_dm->ibcds_log;
            log.close();
            // A day reading is synchronous, so no incomplete state or pending refresh from a
            // background reading carries over.
            m_incomplete = false;
            m_refreshPending = false;
            log.setCommandText(QString::fromLatin1(logsql::kSelectLogOfDay));
            // An invalid day becomes a null parameter that still has the date type.
            log.setParam(QStringLiteral("TSD"), day.isValid() ? QVariant(day) : QVariant(QMetaType(QMetaType::QDate)));
            log.open();
            bindSource();
            if (log.isActive())
                log.first();
            UpdateLogCaption();
            EnsureSorting();
        } catch (const std::exception& e) {
            // On failure the grid is detached and the log transaction is rolled back; Firstep then
            // skips the layout restore.
            ok = false;
            detachSource();
            BusyCursor::resetCursor();
            rollbackAndReport(m_dm ? &m_dm->logts : nullptr, kLabel + QStringLiteral("OpenDBonDay"), e);
        }
    }
    PostLogStatus();
    lf_bemerkungUpdate();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Sorting and grouping

void Tlogframe::EnsureSorting()
{
    // A sort that the user chose or a layout restored is kept; the date default applies only when
    // no column is sorted.
    ViewLock lock(m_view);
    if (controller()->sortedColumns().empty())
        CheckSorting();
}

void Tlogframe::CheckSorting()
{
    try {
        ViewLock lock(m_view);
        GridController* g = controller();
        // Each column whose field is TSDATE or TSTIME is set to descending, in the view's column
        // order. Other columns' sort order is not touched.
        for (const int c : g->columnOrder()) {
            const QString& field = g->column(c).fieldName;
            if (field == QLatin1String("TSDATE") || field == QLatin1String("TSTIME"))
                g->setSortOrder(c, GridSortOrder::Descending);
        }
    } catch (const std::exception& e) {
        reportError(kLabel + QStringLiteral("CheckSorting"), &e);
    }
}

void Tlogframe::SetDateSort()
{
    try {
        // Applies the default date-and-time sort; CheckSorting reports its own errors.
        CheckSorting();
    } catch (const std::exception& e) {
        reportError(kLabel + QStringLiteral("SetDateSort"), &e);
    }
}

bool Tlogframe::NoGroup()
{
    // Hides the group box, drops all grouping and sorting, and returns to the default date sort.
    // It returns true in every case.
    try {
        ViewLock lock(m_view);
        GridController* g = controller();
        g->setGroupByBoxVisible(false);
        g->clearGrouping();
        g->clearSorting();
        SetDateSort();
    } catch (const std::exception& e) {
        reportError(kLabel + QStringLiteral("NoGroup"), &e);
    }
    return true;
}

void Tlogframe::ColuGroup(const QString& caption)
{
    try {
        // An unknown caption does nothing. The grouped column is hidden, since its values show in
        // the group rows.
        const int c = controller()->columnByCaption(caption);
        if (c < 0)
            return;
        controller()->groupBy(c, 0);
        controller()->setColumnVisible(c, false);
    } catch (const std::exception& e) {
        reportError(kLabel + QStringLiteral("ColuGroup"), &e);
    }
}

void Tlogframe::ToGroup(LogGrouping kind)
{
    // Every kind starts from NoGroup, so only one grouping applies at a time. Free only shows the
    // group box, where the user groups by hand. Focusing the newest call follows once the lock has
    // ended.
    try {
        BusyCursor busy;
        {
            ViewLock lock(m_view);
            NoGroup();
            switch (kind) {
            case LogGrouping::Date:
                ColuGroup(QStringLiteral("Datum"));
                break;
            case LogGrouping::Caller:
                ColuGroup(QStringLiteral("Anrufer"));
                break;
            case LogGrouping::Callee:
                ColuGroup(QStringLiteral("An"));
                break;
            case LogGrouping::Free:
                controller()->setGroupByBoxVisible(true);
                break;
            case LogGrouping::Direction:
                ColuGroup(QStringLiteral("Verbindung"));
                break;
            case LogGrouping::None:
            default:
                break;
            }
        }
        FocusLastRecord();
    } catch (const std::exception& e) {
        BusyCursor::resetCursor();
        reportError(kLabel + QStringLiteral("ToGroup"), &e);
    }
}

void Tlogframe::FocusLastRecord()
{
    // Acts only on a grouped view that has rows. All groups are collapsed first; focusing one
    // record then opens only the groups that contain it.
    BusyCursor busy;
    ViewLock lock(m_view);
    GridController* g = controller();
    if (!g->isGrouped() || !g->source() || g->source()->rowCount() == 0)
        return;
    g->expandAll(false);
    // The data set's last record in key order, the newest call (the rows arrive newest first,
    // and calls read later are appended): its groups open, its row focused.
    quint32 last = g->source()->rowCount() - 1;
    // Without a LID field the last row is used. Otherwise the row with the highest key wins: keys
    // 5, 9 and 7 in rows 0 to 2 give row 1.
    if (const int lid = m_fieldIndexes->lid; lid >= 0) {
        qint64 highest = std::numeric_limits<qint64>::min();
        for (quint32 r = 0; r < g->source()->rowCount(); ++r) {
            const qint64 key = g->source()->intValue(r, lid);
            if (key > highest) {
                highest = key;
                last = r;
            }
        }
    }
    g->focusRecord(last);
}

bool Tlogframe::CanExpandGroups() const
{
    // Expanding only makes sense for an active, grouped controller; ExpandAllGroups checks only
    // that the controller is active.
    return controller()->isActive() && controller()->isGrouped();
}

void Tlogframe::ExpandAllGroups(bool expand)
{
    if (!controller()->isActive())
        return;
    ViewLock lock(m_view);
    controller()->expandAll(expand);
}

// ---------------------------------------------------------------------------------------------
// Filter

void Tlogframe::ClearFilterItems()
{
    controller()->clearFilterItems();
}

void Tlogframe::SetNewFilter(int kind)
{
    BusyCursor busy;
    try {
        GridController* g = controller();
        if (kind >= 1 && kind <= 3) {
            // Kind 2, for example, picks ops[1] (ThisWeek) with the shown text "diese Woche".
            static const GridFilterOperator ops[3] = {GridFilterOperator::Today, GridFilterOperator::ThisWeek,
                                                      GridFilterOperator::ThisMonth};
            static const char* texts[3] = {"Heute", "diese Woche", "dieser Monat"};
            const GridFilterOperator op = ops[kind - 1];
            const QString name = gridFilterOperatorName(op);
            // Asking for the period already set changes nothing, so the grid is not filtered
            // again.
            if (m_filterName != name) {
                m_filterName = name;
                ViewLock lock(m_view);
                // The filter is off while its items are replaced, then switched on once with the
                // new condition.
                g->setFilterActive(false);
                ClearFilterItems();
                g->addFilterItem(GridFilterItem::list(
                    GridFilterBoolOperator::And,
                    {GridFilterItem::condition(columnName("TSDATE"), op, {}, QString::fromUtf8(texts[kind - 1]))}));
                // The tag remembers the kind. The clearing branch checks it to tell whether there
                // is anything to remove.
                g->setTag(kind);
                g->setFilterActive(true);
                // The period chosen last counts: a search that replaced the filter now narrows it.
                if (g->isSearching() && !g->search().narrow) {
                    GridSearch search = g->search();
                    search.narrow = true;
                    g->setSearch(search);
                    m_searchPanel->setNarrowsFilter(true);
                }
            }
        } else if (kind != 0 || !m_filterName.isEmpty() || g->tag() != 0) {
            // Reached when clearing is needed: kind 0 with no filter name and tag 0 skips this
            // branch. The filter is switched on again only if it still holds something after the
            // items are removed.
            ViewLock lock(m_view);
            g->setFilterActive(false);
            ClearFilterItems();
            g->setTag(0);
            if (!g->filter().isEmpty())
                g->setFilterActive(true);
            m_filterName.clear();
        }
    } catch (const std::exception& e) {
        // A failure while cleaning up is swallowed, so the original error is the one reported.
        try {
            ClearFilterItems();
        } catch (...) {
        }
        m_filterName.clear();
        BusyCursor::resetCursor();
        reportError(kLabel + QStringLiteral("SetNewFilter\r\nOperation kann nicht ausgeführt werden!"), &e);
    }
    // Both outcomes end by resetting the cursor and posting status and caption.
    BusyCursor::resetCursor();
    PostLogStatus();
    UpdateLogCaption();
}

void Tlogframe::WhatsOn(int& filterKind, LogGrouping& grouping)
{
    try {
        m_filterName.clear();
        UpdateLogCaption();
        filterKind = 0;
        grouping = LogGrouping::None;
        const GridController* g = controller();
        if (g->filter().active && !g->filter().isEmpty()) {
            const QString text = g->filterText();
            const GridFilterOperator ops[3] = {GridFilterOperator::Today, GridFilterOperator::ThisWeek,
                                               GridFilterOperator::ThisMonth};
            // The filter's text is searched for each operator's name; a later match overrides an
            // earlier one. Text that names ThisWeek gives kind 2.
            for (int i = 0; i < 3; ++i) {
                const QString name = gridFilterOperatorName(ops[i]);
                if (text.contains(name)) {
                    filterKind = i + 1;
                    m_filterName = name;
                }
            }
            UpdateLogCaption();
        }
        // A visible group box counts as free grouping, whatever columns are grouped.
        if (g->isGroupByBoxVisible()) {
            grouping = LogGrouping::Free;
            return;
        }
        // The first grouped column in column order decides. A caption not listed here leaves None,
        // and the loop stops at that first grouped column either way.
        for (const int c : g->columnOrder()) {
            if (g->groupIndex(c) < 0)
                continue;
            const QString& caption = g->column(c).caption;
            if (caption == QLatin1String("Datum"))
                grouping = LogGrouping::Date;
            else if (caption == QLatin1String("Anrufer"))
                grouping = LogGrouping::Caller;
            else if (caption == QLatin1String("An"))
                grouping = LogGrouping::Callee;
            else if (caption == QLatin1String("Verbindung"))
                grouping = LogGrouping::Direction;
            break;
        }
    } catch (const std::exception& e) {
        reportError(kLabel + QStringLiteral("WhatsOn"), &e);
    }
}

// ---------------------------------------------------------------------------------------------
// Caption, status, refresh, layout

void Tlogframe::setCaptionText(const QString& text)
{
    m_cl1->setText(text);
}

QString Tlogframe::captionText() const
{
    return m_cl1->text();
}

void Tlogframe::UpdateLogCaption()
{
    // Mode 1 shows the day or "Kein Protokoll vorhanden."; mode 0 shows the filter. An
    // unrecognised filter name gives "Filter unbekannt".
    QString text;
    if (m_viewMode == 1) {
        text = m_noLog ? QStringLiteral("Kein Protokoll vorhanden.")
                       : QStringLiteral("Anrufprotokoll vom ") + m_logDay.toString(QStringLiteral("dd.MM.yyyy"));
    } else if (m_viewMode == 0) {
        if (m_filterName.isEmpty())
            text = QStringLiteral("Anrufprotokoll (alle)");
        else if (m_filterName == gridFilterOperatorName(GridFilterOperator::Today))
            text = QStringLiteral("Anrufprotokoll (gefiltert nach \"Heute\")");
        else if (m_filterName == gridFilterOperatorName(GridFilterOperator::ThisWeek))
            text = QStringLiteral("Anrufprotokoll (gefiltert nach \"diese Woche\")");
        else if (m_filterName == gridFilterOperatorName(GridFilterOperator::ThisMonth))
            text = QStringLiteral("Anrufprotokoll (gefiltert nach \"dieser Monat\")");
        else
            text = QStringLiteral("Anrufprotokoll (Filter unbekannt)");
    }
    // With an active search, its text is added, except when mode 1 has no log.
    if (!m_searchedText.isEmpty() && !(m_viewMode == 1 && m_noLog)) {
        const QString searched = QStringLiteral("Suche: \"") + m_searchedText + QLatin1Char('"');
        // In mode 0 with filter "Heute" and a narrowing search for "abc", the search goes in
        // before the closing parenthesis: Anrufprotokoll (gefiltert nach "Heute", Suche: "abc"). A
        // search that is not narrowing replaces the filter text.
        if (m_viewMode == 1)
            text += QStringLiteral(" (") + searched + QLatin1Char(')');
        else if (m_viewMode == 0 && !m_filterName.isEmpty() && controller()->search().narrow)
            text.insert(text.size() - 1, QStringLiteral(", ") + searched);
        else if (m_viewMode == 0)
            text = QStringLiteral("Anrufprotokoll (") + searched + QLatin1Char(')');
    }
    m_cl1->setText(text);
}

void Tlogframe::PostLogStatus()
{
    // The host gets the row count (0 when below 1) and a state. A running background load takes
    // precedence over an incomplete one.
    const int rows = controller()->rowCount();
    const int state = isLoading() ? kStatusLogLoading : m_incomplete ? kStatusLogIncomplete : 0;
    postMessage(m_host, WMSTATUSPANEL, rows < 1 ? 0 : rows, state);
}

bool Tlogframe::isLoading() const
{
    return m_dm && m_dm->ibcds_log.isLoading();
}

void Tlogframe::rowsArrived()
{
    if (!controller()->source())
        return;
    // Grouped, every batch groups the whole log again: only when it has grown by half, and
    // once more at the end.
    const quint32 applied = controller()->appliedRowCount();
    // Example: with 10,000 rows applied, a grouped view being loaded skips batches until at least
    // 15,000 rows are held. Ungrouped views apply every batch.
    const quint32 rows = m_source->rowCount();
    if (controller()->isGrouped() && isLoading() && applied > 0 && rows < applied + applied / 2)
        return;
    controller()->sourceAppended();
    PostLogStatus();
}

void Tlogframe::rowsReplaced()
{
    // A background reload has replaced all rows: the grid re-syncs and focuses the key saved by
    // Refresh_View, which is then cleared.
    if (!controller()->source())
        return;
    {
        ViewLock lock(m_view);
        controller()->sourceChanged();
        focusKey(m_refreshLid);
    }
    m_refreshLid = 0;
    PostLogStatus();
}

void Tlogframe::loadFinished(bool complete)
{
    if (!m_dm || !controller()->source())
        return;
    // The journal mark at the end of the load. patchOwnChanges uses it to tell deletions made
    // during this reading from later ones.
    m_loadEndMark = m_dm->logChanges.mark();
    controller()->sourceAppended();
    // A complete load notes keys that may still have been uncommitted. An incomplete one
    // invalidates the counters, so the next refresh reads the whole log again.
    m_incomplete = !complete;
    if (complete)
        noteUnsettledKeys();
    if (!complete) {
        // The rows that arrived stay; the status says the log is incomplete.
        m_countersValid = false;
        try {
            // The stored load error is rethrown so that its message reaches the report; an error
            // of unknown type gets a plain report.
            std::rethrow_exception(m_dm->ibcds_log.loadError());
        } catch (const std::exception& e) {
            rollbackAndReport(&m_dm->logts, kLabel + QStringLiteral("Firstep"), e);
        } catch (...) {
            reportError(kLabel + QStringLiteral("Firstep"));
        }
    }
    PostLogStatus();
    lf_bemerkungUpdate();
    // A refresh asked for during the load runs now with the key it was given. std::exchange clears
    // m_refreshLid before the refresh runs.
    if (m_refreshPending) {
        m_refreshPending = false;
        Refresh_View(std::exchange(m_refreshLid, 0));
    }
}

bool Tlogframe::readChangeCounters(qint64& inserts, qint64& changes, qint64* keysIssued)
{
    // Reads three counters from one row: inserts, changes and keys issued. The log transaction is
    // started if needed. The result is false when not connected, when there is no row, or on any
    // error.
    if (!connected())
        return false;
    try {
        FbTransaction& ts = m_dm->logts;
        if (!ts.isActive())
            ts.start();
        FbStatement counters(m_dm->IBDatabase1, &ts, QString::fromLatin1(logsql::kSelectLogCounters));
        counters.execute();
        if (!counters.next())
            return false;
        inserts = counters.asInt64(0);
        changes = counters.asInt64(1);
        if (keysIssued)
            *keysIssued = counters.asInt64(2);
        return true;
    } catch (const std::exception&) {
        // A database without the counters: every refresh reads the whole log.
        return false;
    }
}

qint64 Tlogframe::setSplitSpanForTests(qint64 keys)
{
    // Returns the previous span, so a test can put it back.
    return std::exchange(g_splitSpan, keys);
}

FetchParts Tlogframe::logFetchParts()
{
    // The split statement finds a date for the current span. That date becomes SPLITDATE for both
    // the newer and the older part. No row, no connection or an error means a single reading.
    if (!connected())
        return {};
    try {
        FbTransaction& ts = m_dm->logts;
        if (!ts.isActive())
            ts.start();
        FbStatement split(m_dm->IBDatabase1, &ts, QString::fromLatin1(logsql::kSelectLogSplitDate));
        split.setParam(u"SPAN", QVariant(g_splitSpan));
        split.execute();
        if (!split.next())
            return {};
        return {{QString::fromLatin1(logsql::kLogNewerPart), QString::fromLatin1(logsql::kLogOlderPart)},
                {{QStringLiteral("SPLITDATE"), QVariant(split.asDate(0))}}};
    } catch (const std::exception&) {
        // Read on one thread: slower, but the same rows.
        return {};
    }
}

namespace {

// Calls f(row, key) for every row; a whole column is read as the span of its own width, as a
// million rows are looked through on every refresh.
template <typename F>
void forEachKey(const RecordStore& store, int column, F&& f)
{
    // 32-bit and 64-bit key columns are read as contiguous spans; any other storage is read row by
    // row through integer().
    const int rows = store.rowCount();
    switch (store.storage(column)) {
    case RecordStore::Storage::Int32: {
        const std::span<const qint32> keys = store.values<qint32>(column);
        for (int r = 0; r < rows; ++r)
            f(r, qint64(keys[size_t(r)]));
        break;
    }
    case RecordStore::Storage::Int64: {
        const std::span<const qint64> keys = store.values<qint64>(column);
        for (int r = 0; r < rows; ++r)
            f(r, keys[size_t(r)]);
        break;
    }
    default:
        for (int r = 0; r < rows; ++r)
            f(r, store.integer(r, column));
        break;
    }
}

} // namespace

bool Tlogframe::readChanges()
{
    qint64 inserts = 0;
    qint64 changes = 0;
    // Invalid counters, after an incomplete load or on a database without them, always force a
    // whole reading.
    if (!m_countersValid || !readChangeCounters(inserts, changes))
        return false;
    std::vector<RowChange> own;
    // When the journal cannot give the changes since the mark, the whole log is read again.
    if (!m_dm->logChanges.since(m_changesMark, own))
        return false;
    // Example: 100 changes at the last reading and 103 now, with this program's own changes
    // covering 3 rows, allows patching; 104 forces a reload.
    qint64 ownRows = 0;
    for (const RowChange& c : own)
        ownRows += c.rows;
    // More changed rows than this program's own: another program changed or deleted rows, or
    // a change was rolled back after its rows were counted. Only a whole reading can tell.
    if (changes - m_changes != ownRows)
        return false;
    // The mark is taken before patching, but it is stored only if every check below passes.
    const quint64 mark = m_dm->logChanges.mark();
    const RecordStore& store = m_dm->ibcds_log.store();
    const int lid = store.fieldIndex(u"LID");
    if (lid < 0)
        return false;
    // The highest key held; with no rows it stays 0. The appended query asks for keys above it.
    qint64 highest = 0;
    forEachKey(store, lid, [&highest](int, qint64 key) { highest = std::max(highest, key); });
    if (!own.empty() && !patchOwnChanges(own, highest))
        return false;
    // The new calls, and those of the keys a reading could not see yet (counted before it).
    QString sql = QString::fromLatin1(logsql::kSelectLogAbove);
    // Keys noted as unsettled are added as a list of integers, so a call committed late is still
    // picked up.
    if (!m_unsettled.empty()) {
        QStringList keys;
        for (const qint64 key : m_unsettled)
            keys.append(QString::number(key));
        sql += QStringLiteral(" OR LID IN (%1)").arg(keys.join(u','));
    }
    const int before = store.rowCount();
    const int added = m_dm->ibcds_log.appendQuery(sql, {{QStringLiteral("LID"), QVariant(highest)}});
    // m_unsettled is kept in ascending order, which lower_bound needs. Each key found among the
    // appended rows is removed and counted as settled.
    int settled = 0;
    if (!m_unsettled.empty()) {
        const RecordStore& now = m_dm->ibcds_log.store();
        for (int r = before; r < now.rowCount(); ++r) {
            const auto it = std::lower_bound(m_unsettled.begin(), m_unsettled.end(), now.integer(r, lid));
            if (it != m_unsettled.end() && *it == now.integer(r, lid)) {
                m_unsettled.erase(it);
                ++settled;
            }
        }
    }
    // Inserts counted that are not among the new keys (not committed yet, or below the highest
    // key held): the log cannot be patched, so it is read again.
    if (inserts - m_inserts != added - settled)
        return false;
    // Example: inserts rose by 5, and 6 rows arrived of which 1 was unsettled, so 6 - 1 = 5
    // matches and the new baseline is kept.
    m_inserts = inserts;
    m_changes = changes;
    m_changesMark = mark;
    return true;
}

namespace {

// Whether a held row has a value in one of the columns, compared as the column stores it; the
// value is converted once, as a day's deletion looks at every row.
class HeldValue final {
public:
    // The value is converted once into every form a column might need. Which form is compared
    // depends on each column's storage.
    HeldValue(const RecordStore& store, std::vector<int> columns, const QVariant& value)
        : m_store(store)
        , m_columns(std::move(columns))
        , m_null(value.isNull())
        , m_bytes(value.toString().toLatin1())
        , m_day(value.toDate().isValid() ? value.toDate().toJulianDay() : 0)
        , m_integer(value.toLongLong())
        , m_number(value.toDouble())
    {
        // A key or a day alone: compared in the column's own 32-bit values.
        if (m_columns.size() == 1) {
            // A single 32-bit or date column is compared directly in its raw values. For a date
            // column that means the day number, for an integer column the integer.
            const RecordStore::Storage storage = m_store.storage(m_columns.front());
            if (storage == RecordStore::Storage::Int32 || storage == RecordStore::Storage::Date) {
                m_int32 = m_store.values<qint32>(m_columns.front()).data();
                m_int32Value = storage == RecordStore::Storage::Date ? m_day : m_integer;
                // A null value, or a date column given a value that is not a date, matches no row.
                m_null = m_null || (storage == RecordStore::Storage::Date && m_day == 0);
            }
        }
    }

    [[nodiscard]] bool in(int row) const
    {
        // A null value matches nothing, and a null cell never matches.
        if (m_null)
            return false;
        if (m_int32)
            return m_int32[row] == m_int32Value && !m_store.isNull(row, m_columns.front());
        // With several columns, a match in any one of them counts.
        for (const int c : m_columns) {
            if (m_store.isNull(row, c))
                continue;
            bool hit = false;
            switch (m_store.storage(c)) {
            case RecordStore::Storage::Text:
                hit = m_store.bytes(row, c) == QByteArrayView(m_bytes);
                break;
            case RecordStore::Storage::Date:
            case RecordStore::Storage::Timestamp:
                // m_day is 0 when the value was not a valid date, so no date matches.
                hit = m_day != 0 && m_store.dayNumber(row, c) == m_day;
                break;
            case RecordStore::Storage::Float64:
                hit = m_store.number(row, c) == m_number;
                break;
            default:
                hit = m_store.integer(row, c) == m_integer;
                break;
            }
            if (hit)
                return true;
        }
        return false;
    }

private:
    const RecordStore& m_store;
    std::vector<int> m_columns;
    bool m_null;
    QByteArray m_bytes;
    qint64 m_day;
    qint64 m_integer;
    double m_number;
    const qint32* m_int32 = nullptr;
    qint64 m_int32Value = 0;
};

} // namespace

bool Tlogframe::patchOwnChanges(const std::vector<RowChange>& own, qint64 highest)
{
    DataSet& log = m_dm->ibcds_log;
    const RecordStore& store = log.store();
    const int lid = store.fieldIndex(u"LID");
    const int rows = store.rowCount();
    // One flag per held row. A row matched by several deletions is marked once.
    std::vector<char> gone(static_cast<size_t>(rows), 0);
    RecordStore fresh;             // the updated rows as they are now, every reading appended
    QHash<qint64, int> freshByKey; // the latest reading of a key wins
    for (const RowChange& change : own) {
        std::vector<int> columns;
        for (const QString& name : change.columns) {
            const int c = store.fieldIndex(name);
            // A column the store lacks, or a change with no columns, cannot be applied row by row.
            if (c < 0)
                return false;
            columns.push_back(c);
        }
        if (columns.empty())
            return false;
        if (change.kind == RowChange::Kind::Deleted) {
            // A key is never given again, but a day or a number is: a reading that ran while
            // the deletion was made may hold a call logged after it.
            const bool byKey = columns.size() == 1 && columns.front() == lid;
            // A deletion by key is always applied. A deletion by any other value is applied only
            // if it was journalled at or after the load's end mark; an earlier one forces a
            // reload.
            if (!byKey && change.serial < m_loadEndMark)
                return false;
            const HeldValue held(store, std::move(columns), change.value);
            for (int r = 0; r < rows; ++r) {
                if (!gone[static_cast<size_t>(r)] && held.in(r))
                    gone[static_cast<size_t>(r)] = 1;
            }
            continue;
        }
        // Read again by the condition the change used; its columns are the program's own names.
        QStringList where;
        QHash<QString, QVariant> params;
        // Columns A and B become "(A = :V0) OR (B = :V1)", and every parameter holds the change's
        // one value.
        for (qsizetype i = 0; i < change.columns.size(); ++i) {
            const QString param = QStringLiteral("V%1").arg(i);
            where << QStringLiteral("(%1 = :%2)").arg(change.columns[i], param);
            params.insert(param, change.value);
        }
        RecordStore now = log.readQuery(QStringLiteral("SELECT * FROM LOG WHERE ") + where.join(u" OR "), params);
        // When no row matches now, nothing is re-read and the held rows are left as they are.
        if (now.rowCount() == 0)
            continue;
        // Rows can be copied only between stores that have the same columns.
        if (!now.sameColumns(store))
            return false;
        // base offsets the indexes, as each reading is appended to fresh. For a key read twice,
        // the later index replaces the earlier one.
        const int base = fresh.rowCount();
        for (int f = 0; f < now.rowCount(); ++f) {
            // Keys above the highest held are left to the appended query in readChanges, so they
            // are not added twice.
            const qint64 key = now.integer(f, lid);
            // Keys above the highest held come with the new calls, once.
            if (key <= highest)
                freshByKey.insert(key, base + f);
        }
        // The first reading gives fresh its columns; later readings are appended.
        if (fresh.columnCount() == 0)
            fresh = std::move(now);
        else
            fresh.appendRows(now);
    }
    std::vector<int> replaced;
    std::vector<int> from;
    std::vector<int> removed;
    for (int r = 0; r < rows; ++r) {
        if (gone[static_cast<size_t>(r)])
            removed.push_back(r);
    }
    if (!freshByKey.isEmpty()) {
        // Keys outside the range of those re-read are passed over without a look-up.
        qint64 low = std::numeric_limits<qint64>::max();
        // The range of re-read keys lets forEachKey skip most rows without a hash look-up.
        qint64 high = std::numeric_limits<qint64>::min();
        for (auto it = freshByKey.constBegin(); it != freshByKey.constEnd(); ++it) {
            low = std::min(low, it.key());
            high = std::max(high, it.key());
        }
        forEachKey(store, lid, [&](int r, qint64 key) {
            // A row that is both gone and re-read stays removed.
            if (key < low || key > high || gone[static_cast<size_t>(r)])
                return;
            const auto it = freshByKey.constFind(key);
            if (it != freshByKey.constEnd()) {
                replaced.push_back(r);
                from.push_back(it.value());
            }
        });
    }
    // Nothing to patch: the grid is not touched.
    if (replaced.empty() && removed.empty())
        return true;
    log.patchRows(replaced, fresh, from, removed);
    // The grid learns the rows' new places: updated ones by their index after the removal.
    std::vector<quint32> removedRecords(removed.begin(), removed.end());
    // removed is ascending because it was filled in row order. Each updated row moves up by the
    // number of removed rows below it: with rows 2 and 5 removed, row 7 becomes 5.
    std::vector<quint32> updatedRecords;
    updatedRecords.reserve(replaced.size());
    for (const int r : replaced) {
        const auto below = std::lower_bound(removed.begin(), removed.end(), r) - removed.begin();
        updatedRecords.push_back(static_cast<quint32>(r - below));
    }
    controller()->sourceRowsChanged(removedRecords, updatedRecords);
    return true;
}

void Tlogframe::noteUnsettledKeys()
{
    // Writers commit one call at a time: an insert still open at the reading is among the
    // last few keys given out.
    constexpr qint64 kWindow = 64;
    // Example: with 1000 keys issued, the window covers keys 937 to 1000. Any key in it that is
    // not held, such as 998, is noted in ascending order, so readChanges asks for it by name.
    m_unsettled.clear();
    const RecordStore& store = m_dm->ibcds_log.store();
    const int lid = store.fieldIndex(u"LID");
    // Without valid counters, a LID field or any issued key, the list stays empty.
    if (!m_countersValid || lid < 0 || m_keysIssued <= 0)
        return;
    const qint64 from = std::max<qint64>(0, m_keysIssued - kWindow);
    std::vector<bool> seen(size_t(m_keysIssued - from), false);
    forEachKey(store, lid, [&](int, qint64 key) {
        if (key > from && key <= m_keysIssued)
            seen[size_t(key - from - 1)] = true;
    });
    for (qint64 key = from + 1; key <= m_keysIssued; ++key) {
        if (!seen[size_t(key - from - 1)])
            m_unsettled.push_back(key);
    }
}

void Tlogframe::reloadLog()
{
    // As in Firstep, the counters and the mark are taken before the reading. The held rows stay
    // shown until rowsReplaced.
    m_countersValid = readChangeCounters(m_inserts, m_changes, &m_keysIssued);
    m_changesMark = m_dm->logChanges.mark();
    m_incomplete = false;
    m_dm->ibcds_log.reloadInBackground(QString::fromLatin1(logsql::kLogFetchOrder), logFetchParts());
}

void Tlogframe::focusKey(int lid)
{
    // Keys of 0 or below mean no call to focus. A key that is no longer held is ignored.
    if (lid <= 0)
        return;
    const int record = controller()->locate(lid);
    if (record >= 0)
        controller()->focusRecord(static_cast<quint32>(record));
}

void Tlogframe::Refresh_View(int lid)
{
    try {
        if (m_dm && m_dm->ibcds_log.isActive() && m_viewMode == 0 && controller()->source()) {
            if (isLoading()) {
                // The rows still arriving come from a snapshot: what changed since is read
                // once they are all there.
                m_refreshPending = true;
                // The key is kept for loadFinished, which runs this refresh when the load ends.
                m_refreshLid = lid;
            } else {
                // The focused call stays on its line of the screen when its row moves.
                const int focusedBefore = controller()->focusedRow();
                // Example: the focused row 40 shows with row 30 at the top (10 lines down). If
                // patching moves it to row 45, the view scrolls to 35, so the call stays on its
                // line.
                const int top = m_view->firstVisibleRow();
                const bool focusShown = focusedBefore >= 0 && !m_view->rowRect(focusedBefore).isNull();
                bool patched = false;
                {
                    ViewLock lock(m_view);
                    patched = readChanges();
                    if (patched) {
                        focusKey(lid);
                    } else {
                        // The rows held stay on screen until the new reading is complete.
                        m_refreshLid = lid;
                        // The key goes to rowsReplaced, which focuses it once the reload has
                        // replaced the rows.
                        reloadLog();
                    }
                }
                // Scrolling is restored only when no key was asked for; otherwise focusKey placed
                // the focus.
                if (patched && lid <= 0) {
                    const int focused = controller()->focusedRow();
                    m_view->scrollToRow(focusShown && focused >= 0 ? std::max(0, focused - (focusedBefore - top)) : top);
                }
                m_view->setFocus();
            }
        } else if (m_dm && m_dm->ibcds_log.isActive()) {
            BusyCursor busy;
            ViewLock lock(m_view);
            // The flag keeps the aboutToClose handler from detaching the grid while the data set
            // refreshes.
            m_refreshing = true;
            try {
                m_dm->ibcds_log.refresh();
            } catch (...) {
                m_refreshing = false;
                detachSource();
                throw;
            }
            m_refreshing = false;
            controller()->sourceChanged();
            focusKey(lid);
            m_view->setFocus();
        }
    } catch (const std::exception& e) {
        BusyCursor::resetCursor();
        logError(kLabel + QStringLiteral("Refresh_View"), &e);
    }
    PostLogStatus();
    lf_bemerkungUpdate();
}

bool Tlogframe::StoreLogView()
{
    try {
        if (m_dm && m_dm->ibcds_log.isActive()) {
            if (!m_layouts->store(*controller(), m_viewMode))
                logError(kLabel + QStringLiteral("StoreLogView\r\nDie Ansicht konnte nicht gespeichert werden."));
        }
        if (m_dm)
            m_dm->ibcds_log.close();
    } catch (const std::exception& e) {
        logError(kLabel + QStringLiteral("StoreLogView"), &e);
    }
    detachSource();
    QCoreApplication::processEvents();
    return true;
}

int Tlogframe::CurrentLogLID() const
{
    // Without a data module there is no focused call: -1.
    return m_dm ? m_dm->CurLogLID : -1;
}

// ---------------------------------------------------------------------------------------------
// Search panel and colours

void Tlogframe::ResetSearchPanel()
{
    // Empties the panel, the caption's search text and the controller's search.
    m_searchPanel->reset();
    m_searchedText.clear();
    controller()->clearSearch();
}

bool Tlogframe::isSearchShown() const
{
    return m_searchPanel->isOpen();
}

void Tlogframe::OpenSearchPanel()
{
    // The panel opens only while the grid is active.
    if (!controller()->isActive())
        return;
    m_searchPanel->open();
}

void Tlogframe::ADVSearchStartClick()
{
    BusyCursor busy;
    try {
        GridSearch search;
        search.text = m_searchPanel->searchText();
        for (const QString& caption : m_searchPanel->chosenColumns()) {
            const int c = controller()->columnByCaption(caption);
            if (c >= 0)
                search.columns.push_back(c);
        }
        search.exact = m_searchPanel->exact();
        search.caseSensitive = m_searchPanel->caseSensitive();
        // A narrowing search works within the period filter, and the caption then shows both.
        search.narrow = m_searchPanel->narrowsFilter();
        ViewLock lock(m_view);
        controller()->setSearch(search);
        m_searchedText = search.isActive() ? search.text : QString();
    } catch (const std::exception& e) {
        BusyCursor::resetCursor();
        reportError(kLabel + QStringLiteral("ADVSearchStartClick"), &e);
    }
    BusyCursor::resetCursor();
    UpdateLogCaption();
    PostLogStatus();
    lf_bemerkungUpdate();
}

void Tlogframe::L3Click()
{
    // Clearing leaves the panel open. Closing it also resets the panel and tells the host.
    removeSearch();
}

void Tlogframe::AdvCloseSearchPanClick()
{
    removeSearch();
    m_searchPanel->reset();
    // The host is told the search is off, so its own search entry can follow.
    postMessage(m_host, WMSEARCHUNCHECKED, 0, 0);
    if (m_view->isVisible())
        m_view->setFocus();
}

void Tlogframe::removeSearch()
{
    // The grid is touched only if a search is set.
    if (controller()->search() != GridSearch()) {
        ViewLock lock(m_view);
        controller()->clearSearch();
    }
    // Caption, status and actions are updated only if a search had been shown.
    const bool changed = !m_searchedText.isEmpty();
    m_searchedText.clear();
    if (changed) {
        UpdateLogCaption();
        PostLogStatus();
        lf_bemerkungUpdate();
    }
}

// Only the search action is known here; any other name reports disabled. executeAction toggles the
// panel for that same name.
bool Tlogframe::isActionEnabled(const QString& actionName) const
{
    if (actionName == QLatin1String("_LogFo_LogSearch"))
        return controller()->isActive();
    return false;
}

void Tlogframe::executeAction(const QString& actionName)
{
    // Any other action name is ignored.
    if (actionName != QLatin1String("_LogFo_LogSearch"))
        return;
    // The main window's entry shows the panel and hides it again.
    if (m_searchPanel->isOpen())
        AdvCloseSearchPanClick();
    else
        OpenSearchPanel();
}

void Tlogframe::ApplyColorScheme()
{
    // The scaffold applies the program's colour scheme to the panel and caption.
    m_scaffold->applyColorScheme(appColorScheme());
}

// ---------------------------------------------------------------------------------------------
// Column menu

void Tlogframe::Datum1Click(QAction* entry)
{
    // The check mark has already toggled.
    SetTableColVisibleState(entry->isChecked(), entry->property("tag").toInt());
}

void Tlogframe::SetTableColVisibleState(bool visible, int tag)
{
    try {
        // The column menu finds the column by tag and shows or hides it.
        m_columnMenu->setColumnVisible(visible, tag);
    } catch (const std::exception& e) {
        reportError(kLabel + QStringLiteral("SetTableColVisibleState"), &e);
    }
}

void Tlogframe::SetTableViewPopup()
{
    try {
        // The check marks follow the columns' current visibility, as left by the restored layout.
        m_columnMenu->checkVisibleColumns();
    } catch (const std::exception& e) {
        reportError(kLabel + QStringLiteral("Firststep - SetTableViewPopup"), &e);
    }
}

void Tlogframe::cxGrid1DBTableView1ColumnPosChanged(int column)
{
    // A column dragged out of the view is hidden, and the column menu clears its mark.
    m_columnMenu->columnDraggedOut(column);
}

void Tlogframe::showPopup(const QPoint& globalPos)
{
    // The actions' enabled state is brought up to date before the menu shows.
    lf_bemerkungUpdate();
    m_popup->popup(globalPos);
}

// ---------------------------------------------------------------------------------------------
// Focused record and actions

void Tlogframe::clearFocusedRecord()
{
    if (!m_dm)
        return;
    // -1 and an empty phone mean that no call is focused; lf_bemerkungUpdate disables both actions
    // on CurLogLID -1.
    m_dm->CurLogLID = -1;
    m_dm->CurLogCID = -1;
    m_dm->CurLogABID = -1;
    m_dm->CurLogCType = -1;
    m_dm->CurLogFromPhone.clear();
}

void Tlogframe::TableViewFocusedRecordChanged()
{
    try {
        // No data module, no focused record or no bound source clears the fields. Otherwise they
        // are read from the focused row.
        const int record = controller()->focusedRecord();
        if (!m_dm || record < 0 || !controller()->source()) {
            clearFocusedRecord();
        } else {
            const auto row = static_cast<quint32>(record);
            const LogFieldIndexes& fx = *m_fieldIndexes;
            // A missing field, an unreadable value or one outside int range gives -1; 2^31, for
            // example, gives -1.
            const auto number = [&](int field) {
                qint64 v = -1;
                if (!m_source->integerOf(row, field, v) || v < INT_MIN || v > INT_MAX)
                    return -1;
                return static_cast<int>(v);
            };
            m_dm->CurLogLID = number(fx.lid);
            m_dm->CurLogCID = number(fx.cid);
            m_dm->CurLogABID = number(fx.abid);
            m_dm->CurLogCType = number(fx.ctype);
            m_dm->CurLogFromPhone = fx.fromphone >= 0 ? m_source->text(row, fx.fromphone) : QString();
        }
    } catch (const std::exception& e) {
        clearFocusedRecord();
        logError(kLabel + QStringLiteral("TableViewFocusedRecordChanged"), &e);
    }
    lf_bemerkungUpdate();
}

void Tlogframe::lf_bemerkungUpdate()
{
    // Both actions need a connected database and a focused call.
    const bool enabled = connected() && m_dm->CurLogLID != -1;
    // setEnabled is called only when the state changes.
    if (m_lfBemerkung->isEnabled() != enabled)
        m_lfBemerkung->setEnabled(enabled);
    if (m_lfDelitem->isEnabled() != enabled)
        m_lfDelitem->setEnabled(enabled);
}

bool Tlogframe::paintAbidCell(QPainter& painter, const GridCellInfo& cell) const
{
    // Returning false hands every other column to the default painting. For ABID, true is returned
    // even when no icon is drawn, so the background alone shows.
    if (cell.column != m_abidColumn)
        return false;
    try {
        painter.fillRect(cell.rect, cell.background);
        qint64 abid = 0;
        const LogFieldIndexes& fx = *m_fieldIndexes;
        // The icon is drawn only for an ABID above 0; a null, 0 or unreadable value leaves the
        // background.
        if (cell.record >= 0 && controller()->source()
            && m_source->integerOf(static_cast<quint32>(cell.record), fx.abid, abid) && abid > 0) {
            const QPixmap& pm = m_view->images().at(logimages::AnsweringMachine);
            // The 16-pixel icon is centred: in a cell 30 wide it starts 7 pixels from the left
            // edge.
            painter.drawPixmap(cell.rect.left() + (cell.rect.width() - 16) / 2,
                               cell.rect.top() + (cell.rect.height() - 16) / 2, pm);
        }
    } catch (const std::exception& e) {
        logError(QStringLiteral("# LogFrame - ABIDCustomDrawCell"), &e);
    }
    return true;
}

} // namespace orvanta
