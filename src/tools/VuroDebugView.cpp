/*
 * Builds the debug form, fills its log from the document's traffic updates, and turns the user's
 * actions into raw sends through CVuroDebugDoc. OnUpdate receives each event that
 * CVuroDebugDoc::OnTraffic hands to the views and appends it, cleaned, to the log unless Stop is
 * checked; OnSend and OnSendFile go the other way through SendRaw. The Stop and Space->Tab boxes
 * only set the two flags that OnUpdate and OnSend read. OnSave writes the log as shown, in code
 * page 1252 with CR LF line ends, and OnInitialUpdate starts the layout once, sized from the group
 * box.
 */
#include "tools/VuroDebugView.h"

#include "chat/ChatRichEdit.h"
#include "config/AtomicFile.h"
#include "framework/Cp1252.h"
#include "framework/Prompts.h"
#include "tools/VuroDebugDoc.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kSentColour = 1;     // "Bleu"
constexpr int kReceivedColour = 2; // "Rouge"
constexpr int kSpeakingMode = 1;   // "Parler"

const QString kFileFilter = QStringLiteral("Text Files (*.txt);;All Files (*.*)");

// The one message shown both when a file to send cannot be opened and when a save fails.
QString FileError()
{
    return QStringLiteral("Enable to write file !");
}

} // namespace

CVuroDebugView::CVuroDebugView(framework::Document* document)
    : FormView(document, IDD)
{
    // Positions and sizes are x, y, width and height in the form's units, which Units() converts
    // to pixels.
    auto* group = AddControl<QGroupBox>(IDC_GROUP, 4, 2, 312, 196);
    group->setTitle(QStringLiteral("Imput/Output Message"));
    // PlaceControl registers the log under IDC_LOG, so the layout table below can anchor it like
    // the other controls.
    m_log = new CChatRichEdit(Form());
    PlaceControl(m_log, IDC_LOG, 10, 13, 300, 132);
    AddControl<QLabel>(IDC_INPUT_LABEL, 10, 150, 120, 9)->setText(QStringLiteral("Send a message :"));
    m_input = AddControl<QLineEdit>(IDC_INPUT, 10, 160, 300, 13);
    auto* stop = AddControl<QCheckBox>(IDC_STOP, 10, 180, 32, 10);
    stop->setText(QStringLiteral("Stop"));
    auto* spaces = AddControl<QCheckBox>(IDC_SPACE_TO_TAB, 44, 180, 60, 10);
    spaces->setText(QStringLiteral("Space->Tab"));
    auto* sendFile = AddControl<QPushButton>(IDC_SEND_FILE, 116, 178, 48, 14);
    sendFile->setText(QStringLiteral("Send a file"));
    auto* save = AddControl<QPushButton>(IDC_SAVE, 168, 178, 44, 14);
    save->setText(QStringLiteral("Save"));
    auto* clear = AddControl<QPushButton>(IDC_CLEAR, 216, 178, 44, 14);
    clear->setText(QStringLiteral("Clear"));
    auto* send = AddControl<QPushButton>(IDC_SEND, 264, 178, 46, 14);
    send->setText(QStringLiteral("Send"));
    // The default button of the form: Enter in the line sends it.
    send->setDefault(true);

    // The form shows in the colour of buttons, as dialogs do.
    QPalette palette = Form()->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    Form()->setPalette(palette);

    connect(send, &QPushButton::clicked, this, &CVuroDebugView::OnSend);
    connect(m_input, &QLineEdit::returnPressed, this, &CVuroDebugView::OnSend);
    connect(sendFile, &QPushButton::clicked, this, &CVuroDebugView::OnSendFile);
    connect(save, &QPushButton::clicked, this, &CVuroDebugView::OnSave);
    connect(clear, &QPushButton::clicked, this, &CVuroDebugView::OnClear);
    connect(stop, &QCheckBox::toggled, this, &CVuroDebugView::OnStop);
    connect(spaces, &QCheckBox::toggled, this, &CVuroDebugView::OnSpaceToTab);

    // The log takes the growth; the line to send and the options stay under
    // it, the buttons in the bottom right corner.
    const framework::Anchor grow{false, false, true, true};
    const framework::Anchor bottomStretch{false, true, true, true};
    const framework::Anchor bottom{false, true, false, true};
    const framework::Anchor corner{true, true, true, true};
    // Every control in the table is a child of the group box's area; the group and the log grow
    // together, so the log keeps its margin inside the group.
    Layout().AddTable(Form(), {
                                  {IDC_GROUP, grow},
                                  {IDC_LOG, grow},
                                  {IDC_INPUT_LABEL, bottomStretch},
                                  {IDC_INPUT, bottomStretch},
                                  {IDC_STOP, bottom},
                                  {IDC_SPACE_TO_TAB, bottom},
                                  {IDC_SEND_FILE, corner},
                                  {IDC_SAVE, corner},
                                  {IDC_CLEAR, corner},
                                  {IDC_SEND, corner},
                              });
}

CVuroDebugDoc* CVuroDebugView::GetDocument() const
{
    return qobject_cast<CVuroDebugDoc*>(FormView::GetDocument());
}

void CVuroDebugView::OnInitialUpdate()
{
    // OnInitialUpdate can be called again for the same view; the layout is started only the first
    // time.
    if (m_laidOut)
        return;
    m_laidOut = true;
    const QRect group = Control(IDC_GROUP)->geometry();
    // The form's size mirrors the group's left and top margins on the right and bottom: a group at
    // x 8 that is 624 px wide has right() 631, so the width is 631 + 1 + 8 = 640.
    StartLayout(QSize(group.right() + 1 + group.left(), group.bottom() + 1 + group.top()));
}

void CVuroDebugView::OnActivateView(bool activate)
{
    FormView::OnActivateView(activate);
    // Clearing the flag here means the tab mark set by OnTraffic only stays while the window is in
    // the background.
    if (activate)
        if (CVuroDebugDoc* debug = GetDocument())
            debug->SetModifiedFlag(false);
}

std::string CVuroDebugView::Cleaned(std::string text)
{
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Tab and CR become dots and LF is kept, so "\tab\r\n" shows as ".ab.\n"; a two-byte UTF-8
        // letter shows as "..".
        if ((byte < 0x20 && byte != '\n') || byte >= 0x80)
            c = '.';
    }
    return text;
}

void CVuroDebugView::OnUpdate(framework::FormView*, int hint, const framework::HintArg& arg)
{
    // Any other update hint is not traffic and is ignored.
    if (hint != CVuroDebugDoc::TrafficSent && hint != CVuroDebugDoc::TrafficReceived)
        return;
    // The document passes a pointer to its string; any_cast on a pointer to the std::any yields
    // null when the argument holds anything else, and the check below also rejects a held null
    // pointer.
    const auto* text = std::any_cast<const std::string*>(&arg);
    // While stopped, traffic is dropped, not kept for later: it never reaches the log.
    if (!text || !*text || m_stopped)
        return;
    m_log->AppendLine(Cleaned(**text), hint == CVuroDebugDoc::TrafficSent ? kSentColour : kReceivedColour,
                      kSpeakingMode, false);
}

// --- User actions -------------------------------------------------------------------

void CVuroDebugView::OnSend()
{
    // Stop also blocks sending from the line, and the typed text is kept.
    if (m_stopped)
        return;
    // Sent as code page 1252 bytes, the same encoding the log is saved in.
    std::string line = framework::ToCp1252(m_input->text());
    // Every space is replaced, inner ones included: "a b c" is sent as "a\tb\tc".
    if (m_spacesToTabs)
        std::replace(line.begin(), line.end(), ' ', '\t');
    // The line end is added after the replacement, so it always stays LF; the input is cleared
    // even when there is no document to send through.
    line += '\n';
    if (CVuroDebugDoc* debug = GetDocument())
        debug->SendRaw(line);
    m_input->clear();
}

void CVuroDebugView::OnSendFile()
{
    // An empty name means the dialog was cancelled.
    const QString name = framework::prompts().GetOpenFileName(QStringLiteral("Message.txt"), kFileFilter);
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        framework::prompts().MessageBox(FileError());
        return;
    }
    CVuroDebugDoc* debug = GetDocument();
    if (!debug)
        return;
    // Each line goes out separately through SendRaw with its line end removed, and, unlike OnSend,
    // no LF is added back; neither Stop nor Space->Tab applies here.
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // A blank line still reads as "\n", so only an empty read together with an error ends the
        // loop early.
        if (line.isEmpty() && file.error() != QFileDevice::NoError)
            break;
        if (line.endsWith('\n'))
            line.chop(1);
        // Chopping LF first and then CR turns "abc\r\n" into "abc" and "abc\n" into "abc"; a line
        // without an end, at the end of the file, is sent as it is.
        if (line.endsWith('\r'))
            line.chop(1);
        debug->SendRaw(line.toStdString());
    }
}

void CVuroDebugView::OnSave()
{
    const QString name = framework::prompts().GetSaveFileName(QStringLiteral("VuroSave.txt"), kFileFilter);
    if (name.isEmpty())
        return;
    // Lines end with CR LF, as a text file written on Windows does.
    const std::string text = framework::ToCp1252(m_log->toPlainText());
    // The reserve allows one CR for every sixteen bytes; more line ends only make the string grow.
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    // Each LF gets a CR in front: "a\nb" becomes "a\r\nb".
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    // Written aside and renamed over: a file saved before stays whole until
    // the new one is on disk. A device or a pipe keeps nothing to lose, and
    // takes the text as it comes.
    const std::string fileName = QFile::encodeName(name).toStdString();
    AtomicFile::Failure failure = AtomicFile::Failure::None;
    // A save fails and is reported unless the atomic write succeeds, or it failed with NotAFile
    // and the direct write to that device succeeds; any other kind of failure is reported without
    // a second try.
    if (!AtomicFile::Write(fileName, out, &failure)
        && !(failure == AtomicFile::Failure::NotAFile && AtomicFile::WriteToDevice(fileName, out)))
        framework::prompts().MessageBox(FileError());
}

void CVuroDebugView::OnClear()
{
    m_log->Clear();
}

void CVuroDebugView::OnStop(bool checked)
{
    // Read by OnUpdate and OnSend; it does not affect OnSendFile.
    m_stopped = checked;
}

void CVuroDebugView::OnSpaceToTab(bool checked)
{
    m_spacesToTabs = checked;
}
