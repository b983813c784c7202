#include "platform/activation.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstring>

TActivationToken TActivationToken::FromEnvironment() {
    return {qgetenv("XDG_ACTIVATION_TOKEN"), qgetenv("DESKTOP_STARTUP_ID")};
}

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The startup-notification message that ends the launcher's "starting" feedback for this id:
// 20 bytes per client message to the root window, the first typed _NET_STARTUP_INFO_BEGIN.
void endStartup(xcb_connection_t* c, xcb_window_t from, const QByteArray& id) {
    QByteArray quoted = id;
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    const QByteArray message = "remove: ID=\"" + quoted + "\"" + '\0';
    const xcb_atom_t begin = atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(c, "_NET_STARTUP_INFO");
    for (qsizetype at = 0; at < message.size(); at += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = from;
        event.type = at == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + at,
                    size_t(std::min<qsizetype>(20, message.size() - at)));
        xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}

// _NET_ACTIVE_WINDOW from an application, with the launch time, which a window manager that
// prevents focus stealing weighs against the user's last action.
void activateAt(xcb_connection_t* c, xcb_window_t window, uint32_t time) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 1;
    event.data.data32[1] = time;
    xcb_send_event(c, 0, rootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
}

} // namespace

void ActivateWindow(QWidget* window, const TActivationToken& token) {
    if (!window)
        return;
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")) && !token.Wayland.isEmpty()) {
        // Qt's Wayland shell sends the compositor the token it finds in the environment when a
        // window asks to be activated (where a tray host's token also arrives); the handed-over
        // one is used once and not left for later activations.
        qputenv("XDG_ACTIVATION_TOKEN", token.Wayland);
        window->activateWindow();
        qunsetenv("XDG_ACTIVATION_TOKEN");
        return;
    }
    window->activateWindow();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (platform != QLatin1String("xcb") || !x11 || token.StartupId.isEmpty())
        return;
    xcb_connection_t* c = x11->connection();
    const auto xid = static_cast<xcb_window_t>(window->winId());
    endStartup(c, xid, token.StartupId);
    const QRegularExpressionMatch time = QRegularExpression(QStringLiteral("_TIME([0-9]+)$"))
                                             .match(QString::fromLatin1(token.StartupId));
    if (time.hasMatch())
        activateAt(c, xid, time.captured(1).toUInt());
    xcb_flush(c);
}
