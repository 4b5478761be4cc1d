#include "app/ViewTabCtrl.h"

#include "framework/Document.h"
#include "framework/MdiChildFrame.h"
#include "framework/WindowTitle.h"
#include "res/ChatPalette.h"
#include "res/Icons.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMdiSubWindow>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>
#include <qdrawutil.h>

namespace {

constexpr int kTabStripId = 1005;
constexpr int kIconSize = 16;
constexpr int kMaxTabWidth = 220;
constexpr int kMaxToolTip = 79;

// A title shown as it is: a "&" must not become a mnemonic of the tab bar.
QString Literal(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

CViewTabCtrl::CViewTabCtrl(QWidget* parent)
    : QTabBar(parent),
      m_selectedText(CChatPalette::ChatColor(1)),
      m_otherText(CChatPalette::ChatColor(5)),
      m_activity(CChatPalette::ChatColor(10)),
      m_newText(CChatPalette::ChatColor(0))
{
    setObjectName(QString::number(kTabStripId));
    setFocusPolicy(Qt::NoFocus);
    setDrawBase(false);
    setDocumentMode(true);
    setExpanding(false);
    setMovable(false);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideRight);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bar keeps its height with no tab at all, so the windows below do
    // not jump when the first one opens.
    setMinimumHeight(TabHeight());
}

int CViewTabCtrl::TabHeight() const
{
    return qMax(kIconSize, fontMetrics().height()) + 10;
}

void CViewTabCtrl::InsertItem(int index, const QString& title, int kind, QMdiSubWindow* frame)
{
    index = qBound(0, index, int(m_items.size()));
    // The item first: inserting the tab may already repaint it.
    m_items.insert(m_items.begin() + index, Item{title, kind, frame});
    if (m_selected >= index)
        ++m_selected;
    insertTab(index, Literal(title));
}

void CViewTabCtrl::RemoveItem(int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    // The item first: the tabs left are measured while the tab goes.
    m_items.erase(m_items.begin() + index);
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
    removeTab(index);
    if (m_hotIndex >= count())
        m_hotIndex = -1;
}

void CViewTabCtrl::SetSelected(int index)
{
    m_selected = index >= 0 && index < count() ? index : -1;
    if (m_selected >= 0) {
        setCurrentIndex(m_selected); // scrolls it into view
        // The selected tab is drawn without the mark; clear it now rather
        // than wait for the strip to be painted.
        if (framework::Document* document = DocumentOf(m_selected);
            document && document->ActivityLevel() != framework::Document::NoActivity)
            document->SetModifiedFlag(false);
    }
    update();
}

void CViewTabCtrl::SetItemTitle(int index, const QString& title)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    m_items[std::size_t(index)].title = title;
    setTabText(index, Literal(title));
}

QString CViewTabCtrl::ItemTitle(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[std::size_t(index)].title : QString();
}

int CViewTabCtrl::ItemKind(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[std::size_t(index)].kind : -1;
}

QMdiSubWindow* CViewTabCtrl::ItemFrame(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[std::size_t(index)].frame.data() : nullptr;
}

framework::Document* CViewTabCtrl::DocumentOf(int index) const
{
    auto* frame = qobject_cast<framework::MdiChildFrame*>(ItemFrame(index));
    return frame ? frame->GetActiveDocument() : nullptr;
}

QString CViewTabCtrl::ToolTipText(int index) const
{
    QString title;
    if (const framework::Document* document = DocumentOf(index))
        title = document->GetTitle();
    else if (const QMdiSubWindow* frame = ItemFrame(index))
        title = framework::PlainWindowTitle(*frame);
    if (title.isEmpty())
        title = QStringLiteral("Sans titre");
    return title.left(kMaxToolTip);
}

const QPixmap& CViewTabCtrl::KindPixmap(int kind) const
{
    const std::size_t slot = kind >= 0 && kind < 7 ? std::size_t(kind) : 7;
    QPixmap& pixmap = m_kindPixmaps[slot];
    if (pixmap.isNull())
        pixmap = res::WindowKindIcon(kind).pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF());
    return pixmap;
}

QSize CViewTabCtrl::tabSizeHint(int index) const
{
    const QFontMetrics metrics = fontMetrics();
    const int height = TabHeight();
    const int width = 8 + kIconSize + metrics.horizontalAdvance(QLatin1Char(' '))
        + metrics.horizontalAdvance(ItemTitle(index)) + 16;
    return {qBound(72, width, kMaxTabWidth), height};
}

QSize CViewTabCtrl::minimumTabSizeHint(int index) const
{
    // Many windows: tabs narrow down to the icon and a few letters first.
    const QSize full = tabSizeHint(index);
    return {qMin(full.width(), 8 + kIconSize + fontMetrics().averageCharWidth() * 6 + 16), full.height()};
}

void CViewTabCtrl::RequestRedraw()
{
    if (m_redrawPending)
        return;
    m_redrawPending = true;
    update();
}

void CViewTabCtrl::paintEvent(QPaintEvent*)
{
    m_redrawPending = false;
    QPainter painter(this);
    for (int i = 0; i < count(); ++i)
        DrawTab(painter, i);
}

void CViewTabCtrl::DrawTab(QPainter& painter, int index)
{
    if (index < 0)
        return;
    const QRect tab = tabRect(index);
    const QRect button = tab.adjusted(1, 2, -3, -2);
    const bool selected = index == m_selected;
    const QColor face = palette().color(QPalette::Button);

    // Drawing a tab as the selected one is what clears its activity mark.
    framework::Document* document = DocumentOf(index);
    if (selected && document && document->ActivityLevel() != framework::Document::NoActivity)
        document->SetModifiedFlag(false);
    const framework::Document::Activity level =
        !selected && document ? document->ActivityLevel() : framework::Document::NoActivity;

    painter.fillRect(button, level == framework::Document::Marked ? m_activity : face);
    if (selected)
        qDrawShadePanel(&painter, button, palette(), true, 1);
    else if (index == m_hotIndex)
        qDrawShadePanel(&painter, button, palette(), false, 1);

    // A flat separator after every tab.
    const int x = tab.right() - 1;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(x, tab.top() + 5, x, tab.bottom() - 5);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x + 1, tab.top() + 5, x + 1, tab.bottom() - 5);

    // A pressed button shows its contents one pixel down and right.
    QRect content = button.adjusted(0, 0, -4, 0);
    if (selected)
        content.translate(1, 1);
    const QPixmap& icon = KindPixmap(ItemKind(index));
    const int iconLeft = content.left() + fontMetrics().horizontalAdvance(QLatin1Char(' '));
    painter.drawPixmap(QPoint(iconLeft, content.top() + (content.height() - kIconSize) / 2), icon);
    content.setLeft(iconLeft + kIconSize + 2);

    // New text alone: a dark italic title on the plain face, below the gold.
    const bool newText = level == framework::Document::NewText;
    QFont font = painter.font();
    font.setItalic(newText);
    painter.setFont(font);
    painter.setPen(selected ? m_selectedText : newText ? m_newText : m_otherText);
    const QFontMetrics metrics(font);
    const QString text = metrics.elidedText(ItemTitle(index), Qt::ElideRight, content.width());
    painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, text);
    font.setItalic(false);
    painter.setFont(font);
}

bool CViewTabCtrl::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = tabAt(help->pos());
        if (index >= 0)
            // Titles are user and server text: shown as written, never as markup.
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(ToolTipText(index), Qt::WhiteSpaceNoWrap),
                               this, tabRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QTabBar::event(event);
}

void CViewTabCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    const int index = tabAt(event->pos());
    if (index < 0) {
        // Outside the tabs the bar offers its own menu.
        event->ignore();
        return;
    }
    event->accept();
    emit tabContextMenu(index, event->globalPos());
}

void CViewTabCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const int hot = tabAt(event->position().toPoint());
    if (hot != m_hotIndex) {
        m_hotIndex = hot;
        update();
    }
    QTabBar::mouseMoveEvent(event);
}

void CViewTabCtrl::leaveEvent(QEvent* event)
{
    if (m_hotIndex != -1) {
        m_hotIndex = -1;
        update();
    }
    QTabBar::leaveEvent(event);
}
