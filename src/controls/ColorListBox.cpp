/*
 * A single-selection list view whose entries are Windows-1252 texts split into coloured runs. The
 * private Model owns the entries and exposes only their text, converted to Unicode, for display
 * and accessibility. The Delegate reads the entries straight from the Model and paints each run in
 * its colour, passed through DrawnColour. Each change the list makes itself sets m_programmatic
 * around the model call, so the selectionChanged handler emits selChange only for user moves.
 * Hover tips rely on mouse tracking, on the m_tracking flag and on a 100 ms timer that turns
 * tracking back on and hides the tip once the cursor leaves.
 */
#include "controls/ColorListBox.h"

#include "framework/ChatOptions.h"
#include "framework/Cp1252.h"
#include "res/ChatPalette.h"

#include <QAbstractListModel>
#include <QCursor>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

// The entries, in list order. Each row owns its entry.
class CColorListBox::Model : public QAbstractListModel {
public:
    explicit Model(QObject* parent)
        : QAbstractListModel(parent)
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The list is flat: only the invisible root has rows.
        return parent.isValid() ? 0 : int(m_entries.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // An out-of-range row gives a null entry and so an empty value.
        const ColorEntry* entry = Entry(index.row());
        if (!entry)
            return {};
        // Only the text goes through roles. The colours reach the screen through the delegate
        // alone.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return framework::FromCp1252(entry->text);
        return {};
    }

    const ColorEntry* Entry(int row) const
    {
        // This is a bounds-checked lookup; callers treat null as "no such row", including for
        // negative rows.
        return row >= 0 && row < int(m_entries.size()) ? m_entries[std::size_t(row)].get() : nullptr;
    }

    const std::vector<std::unique_ptr<ColorEntry>>& Entries() const { return m_entries; }

    // row must lie in 0..size, because Insert does not check it. AddEntry always computes a row
    // within that range.
    void Insert(int row, std::unique_ptr<ColorEntry> entry)
    {
        // The begin/end pair lets the view and the selection model shift their rows past the
        // insertion point.
        beginInsertRows({}, row, row);
        m_entries.insert(m_entries.begin() + row, std::move(entry));
        endInsertRows();
    }

    void Remove(int row)
    {
        beginRemoveRows({}, row, row);
        m_entries.erase(m_entries.begin() + row);
        endRemoveRows();
    }

    // The default empty vector empties the list. The replaced entries are freed when m_entries is
    // reassigned.
    void Reset(std::vector<std::unique_ptr<ColorEntry>> entries = {})
    {
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
    }

private:
    std::vector<std::unique_ptr<ColorEntry>> m_entries;
};

// Draws an entry run by run in the runs' colours; a selected entry in the
// highlight colours, an entry of a disabled list in grey.
class CColorListBox::Delegate : public QStyledItemDelegate {
public:
    Delegate(CColorListBox* list, Model* model)
        : QStyledItemDelegate(list), m_list(list), m_model(model)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The height ignores the index, which matches setUniformItemSizes. With a 13-pixel
        // indicator and a 16-pixel font line the row is max(13, 16) + 2 = 18 pixels high.
        const int check = m_list->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, m_list);
        return QSize(option.rect.width(), qMax(check, option.fontMetrics.height()) + 2);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorEntry* entry = m_model->Entry(index.row());
        if (!entry)
            return;
        const QPalette& palette = option.palette;
        const QRect rect = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = option.state & QStyle::State_Enabled;
        painter->save();
        painter->fillRect(rect, selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
        painter->setFont(option.font);
        // A 3-pixel left margin. The text rectangle runs from there to the row's right edge.
        const int left = rect.left() + 3;
        const QRect textRect(left, rect.top(), rect.right() - left, rect.height());
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs;
        // A selected or disabled entry is drawn as its whole text in one pen, and its runs are
        // ignored.
        if (selected || !enabled) {
            painter->setPen(selected ? palette.color(QPalette::HighlightedText)
                                     : palette.color(QPalette::Disabled, QPalette::Text));
            painter->drawText(textRect, flags, framework::FromCp1252(entry->text));
        } else {
            // Each part is placed right after the previous part's width. run.start only selects
            // the bytes, so the order on screen is the order of the runs.
            int x = left;
            for (const ColorRun& run : entry->runs) {
                // A run past the end of the text ends the drawing.
                if (entry->text.size() < run.start + run.length)
                    break;
                // The width is measured on the converted part. For "Bob" in one run {0, 3}, the
                // whole word is drawn at the left margin.
                const QString part = framework::FromCp1252(entry->text.substr(run.start, run.length));
                const int width = option.fontMetrics.horizontalAdvance(part);
                painter->setPen(m_list->DrawnColour(run.colour));
                painter->drawText(QRect(x, rect.top(), width, rect.height()), flags, part);
                x += width;
            }
        }
        // The focus frame is drawn over the text, with the same background colour as the row fill.
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = rect;
            focus.state = option.state;
            focus.backgroundColor = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
            m_list->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_list);
        }
        // Restores the pen and font set above for the next row.
        painter->restore();
    }

private:
    CColorListBox* m_list;
    Model* m_model;
};

// The model, the tip and the delegate are all created with this list as their Qt parent, so they
// are destroyed with it.
CColorListBox::CColorListBox(QWidget* parent, bool sorted)
    : QListView(parent),
      m_model(new Model(this)),
      m_tip(new CInfoTip(this)),
      m_sorted(sorted)
{
    setModel(m_model);
    setItemDelegate(new Delegate(this, m_model));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Any change of the chat options repaints the entries, so switching readable colours takes
    // effect at once.
    connect(&framework::ChatOptions::Instance(), &framework::ChatOptions::changed, viewport(),
            qOverload<>(&QWidget::update));
    // Fires for clicks and keys. Changes made through the list's own methods are silenced by
    // m_programmatic.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_programmatic)
            emit selChange();
    });
}

CColorListBox::~CColorListBox() = default;

QColor CColorListBox::DrawnColour(const QColor& colour) const
{
    // With the option off, runs keep their exact colour.
    if (!framework::ChatOptions::Instance().ReadableColours())
        return colour;
    return CChatPalette::Readable(colour, palette().color(QPalette::Base));
}

int CColorListBox::Compare(const ColorEntry& a, const ColorEntry& b) const
{
    // Case is ignored on the Unicode text, so letters beyond ASCII fold as well.
    return QString::compare(framework::FromCp1252(a.text), framework::FromCp1252(b.text), Qt::CaseInsensitive);
}

int CColorListBox::AddEntry(std::unique_ptr<ColorEntry> entry)
{
    // A rejected entry is destroyed here when the parameter goes out of scope.
    if (!entry || entry->runs.empty())
        return -1;
    const auto& entries = m_model->Entries();
    // An unsorted list appends.
    int row = int(entries.size());
    if (m_sorted) {
        // After every entry that does not come after the new one: equal
        // entries keep the order in which they were added.
        int low = 0;
        int high = row;
        // This is an upper-bound search. With texts a, b, b, c and a new b: middle 2 compares
        // equal and low becomes 3; middle 3 ("c") is greater and high becomes 3. The new b lands
        // at row 3, after both existing b's.
        while (low < high) {
            const int middle = (low + high) / 2;
            if (Compare(*entry, *entries[std::size_t(middle)]) < 0)
                high = middle;
            else
                low = middle + 1;
        }
        row = low;
    }
    // Any selection signal the insertion causes is not reported as a user choice.
    m_programmatic = true;
    m_model->Insert(row, std::move(entry));
    m_programmatic = false;
    return row;
}

void CColorListBox::SetEntries(std::vector<std::unique_ptr<ColorEntry>> entries)
{
    // Rejected entries are dropped first, matching AddEntry returning -1 for them.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const std::unique_ptr<ColorEntry>& entry) { return !entry || entry->runs.empty(); }),
                  entries.end());
    // The stable sort keeps equal entries in input order, the same result as AddEntry's
    // upper-bound placement one by one.
    if (m_sorted)
        std::stable_sort(entries.begin(), entries.end(),
                         [this](const std::unique_ptr<ColorEntry>& a, const std::unique_ptr<ColorEntry>& b) {
                             return Compare(*a, *b) < 0;
                         });
    m_programmatic = true;
    // Reset drops the selection without sending selChange.
    m_model->Reset(std::move(entries));
    m_programmatic = false;
}

int CColorListBox::AddText(const std::string& text, const QColor& colour)
{
    auto entry = std::make_unique<ColorEntry>();
    entry->text = text;
    // One run over all bytes. An empty text still gets a run of length 0, so AddText("", colour)
    // adds an entry.
    entry->runs.push_back({0, text.size(), colour});
    return AddEntry(std::move(entry));
}

int CColorListBox::GetCount() const
{
    return m_model->rowCount();
}

const ColorEntry* CColorListBox::GetEntry(int index) const
{
    return m_model->Entry(index);
}

std::string CColorListBox::GetText(int index) const
{
    const ColorEntry* entry = GetEntry(index);
    // An out-of-range index gives an empty string, which cannot be told from an empty text.
    return entry ? entry->text : std::string();
}

std::string CColorListBox::GetKey(int index) const
{
    const ColorEntry* entry = GetEntry(index);
    return entry ? entry->key : std::string();
}

int CColorListBox::FindKey(const std::string& key) const
{
    const auto& entries = m_model->Entries();
    // A linear scan, so duplicate keys resolve to the lowest row. Entries added by AddText all
    // have empty keys.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->key == key)
            return int(i);
    return -1;
}

bool CColorListBox::DeleteString(int index)
{
    // Any out-of-range index, including a negative one, returns false and leaves the list
    // unchanged.
    if (!GetEntry(index))
        return false;
    m_programmatic = true;
    m_model->Remove(index);
    m_programmatic = false;
    return true;
}

void CColorListBox::ResetContent()
{
    m_programmatic = true;
    m_model->Reset();
    m_programmatic = false;
}

int CColorListBox::GetCurSel() const
{
    // Single selection means at most one selected index; with none the result is -1.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void CColorListBox::SetCurSel(int index)
{
    m_programmatic = true;
    // Any index without an entry, such as -1, clears the selection. A valid one becomes both
    // current and selected.
    if (GetEntry(index)) {
        const QModelIndex item = m_model->index(index);
        selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
        scrollTo(item);
    } else {
        selectionModel()->clearSelection();
    }
    m_programmatic = false;
}

int CColorListBox::ItemFromPoint(const QPoint& viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    return index.isValid() ? index.row() : -1;
}

QRect CColorListBox::ItemRect(int index) const
{
    // For an index without an entry the model index is invalid, and visualRect then gives an empty
    // rectangle.
    return visualRect(m_model->index(index));
}

void CColorListBox::mousePressEvent(QMouseEvent* event)
{
    // Below the last entry there is nothing to choose: the selection stays as
    // it was (the view would clear it).
    if (ItemFromPoint(event->position().toPoint()) < 0) {
        event->accept();
        return;
    }
    // Recorded before the base class handles the press, so a click on the entry that is already
    // selected can be detected.
    const int before = GetCurSel();
    QListView::mousePressEvent(event);
    // A click on the entry already selected tells the owner too, as a list
    // box does on every click.
    if (event->button() == Qt::LeftButton && GetCurSel() == before && before >= 0
        && ItemFromPoint(event->position().toPoint()) == before)
        emit selChange();
}

void CColorListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class runs first, so the selection has moved before dblClk is sent.
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        const int item = ItemFromPoint(event->position().toPoint());
        if (item >= 0)
            emit dblClk(item);
    }
}

void CColorListBox::SetTipProvider(TipProvider provider)
{
    m_tipProvider = std::move(provider);
    // Plain moves, with no button held, reach mouseMoveEvent only while a provider is set.
    viewport()->setMouseTracking(bool(m_tipProvider));
}

void CColorListBox::HideTip()
{
    m_tip->Hide();
    // Forgetting the item lets the next move over that same entry ask for its tip again.
    m_rememberedItem = -1;
}

void CColorListBox::mouseMoveEvent(QMouseEvent* event)
{
    // After a tip is shown, m_tracking stays false until the next timer tick, and moves are
    // ignored until then.
    if (m_tipProvider && m_tracking) {
        const int item = ItemFromPoint(event->position().toPoint());
        if (item < 0) {
            HideTip();
        } else if (item != m_rememberedItem) {
            m_rememberedItem = item;
            InfoTipText tip;
            if (m_tipProvider(GetKey(item), tip)) {
                // The point is the top of the entry's row, 10 pixels in from the list's left edge.
                // ShowAt puts the tip's bottom edge there, just above the entry.
                const QPoint at = viewport()->mapToGlobal(QPoint(0, ItemRect(item).top()));
                m_tip->ShowFor(tip, QPoint(mapToGlobal(QPoint(0, 0)).x() + 10, at.y()));
                // Moves are ignored until the next tick, so the tip is not
                // rebuilt for every pixel.
                m_tracking = false;
                // QBasicTimer::start restarts a timer that is already running.
                m_tipTimer.start(100, this);
            } else {
                // The entry stays remembered, so the provider is not asked again until the mouse
                // reaches another entry.
                m_tip->Hide();
            }
        }
    }
    QListView::mouseMoveEvent(event);
}

void CColorListBox::OnTipTimer()
{
    m_tracking = true;
    // The test uses the whole widget, scroll bar included. While the cursor stays inside, the
    // timer keeps ticking every 100 ms.
    if (QRect(mapToGlobal(QPoint(0, 0)), size()).contains(QCursor::pos()))
        return;
    HideTip();
    m_tipTimer.stop();
}

void CColorListBox::timerEvent(QTimerEvent* event)
{
    // Any other timer goes to QListView.
    if (event->timerId() == m_tipTimer.timerId()) {
        OnTipTimer();
        return;
    }
    QListView::timerEvent(event);
}
