#pragma once

#include <QByteArray>

class QWidget;

// What a launcher hands a start so that the desktop lets it take the focus: on Wayland an
// xdg-activation token (XDG_ACTIVATION_TOKEN), on X11 a startup-notification id
// (DESKTOP_STARTUP_ID) whose "_TIME" part is the moment the user asked.
struct TActivationToken {
    QByteArray Wayland;
    QByteArray StartupId;

    bool isEmpty() const { return Wayland.isEmpty() && StartupId.isEmpty(); }
    // The tokens this process was started with. Read before the application object exists: its
    // display connection takes DESKTOP_STARTUP_ID out of the environment.
    static TActivationToken FromEnvironment();
};

// Asks the desktop to give window the focus, with the token where there is one: on Wayland the
// compositor is sent xdg_activation_v1.activate with it; on X11 the startup it stands for is
// ended and the activation carries the time the user asked.
void ActivateWindow(QWidget* window, const TActivationToken& token = {});
