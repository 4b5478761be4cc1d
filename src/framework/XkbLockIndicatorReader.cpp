// The X11 headers define names (KeyPress, None, Bool...) that clash with Qt's:
// this file holds the X11 side alone.
#include "framework/LockIndicators.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace framework {

namespace {

class XkbLockIndicatorReader : public LockIndicatorReader {
public:
    // The three masks are looked up once, here; a keyboard map changed later is not seen by this
    // reader.
    explicit XkbLockIndicatorReader(Display* display)
        : m_display(display),
          m_caps(IndicatorMask("Caps Lock")),
          m_num(IndicatorMask("Num Lock")),
          m_scroll(IndicatorMask("Scroll Lock"))
    {
    }

    std::optional<LockIndicators> Read() override
    {
        unsigned int state = 0;
        // A failed query reports no state at all rather than every light off.
        if (XkbGetIndicatorState(m_display, XkbUseCoreKbd, &state) != Success)
            return std::nullopt;
        return LockIndicators{(state & m_caps) != 0, (state & m_num) != 0, (state & m_scroll) != 0};
    }

private:
    // The keyboard map names its lights; a light it does not have never shows.
    unsigned int IndicatorMask(const char* name) const
    {
        // True asks only for an existing atom, so an unknown name gives 0 and no atom is created.
        const Atom atom = XInternAtom(m_display, name, True);
        int index = -1;
        Bool on = False;
        Bool real = False;
        // Without a named light, or with an index outside the XKB indicator range, the mask is 0
        // and that light always reads off.
        if (atom == 0 || !XkbGetNamedIndicator(m_display, atom, &index, &on, nullptr, &real) || index < 0
            || index >= XkbNumIndicators)
            return 0;
        // Bit index of the indicator state belongs to that light: index 1 gives mask 2.
        return 1u << index;
    }

    Display* m_display;
    unsigned int m_caps;
    unsigned int m_num;
    unsigned int m_scroll;
};

} // namespace

std::unique_ptr<LockIndicatorReader> MakeSystemLockIndicatorReader()
{
    // Any other Qt platform, no X display or a server without XKB gives no reader.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return nullptr;
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    // major and minor go in as the library's XKB version and come back as the server's.
    if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor))
        return nullptr;
    return std::make_unique<XkbLockIndicatorReader>(display);
}

} // namespace framework
