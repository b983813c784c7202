// A small X session manager (XSMP over ICE) for the desktop tests, driven line by line:
// it prints "SESSION_MANAGER=<address>" once listening, then one line per event from its clients
// ("registered", "interact-request", "interact-done cancel=N", "save-done success=N",
// "property NAME VALUE...", "closed"), and reads commands on standard input:
//   shutdown none|errors|any   asks every client to save for a logout with that interaction
//   checkpoint                 asks every client to save without ending
//   interact                   lets the client that asked interact
//   die                        ends every client
//   cancelled                  tells every client the logout was cancelled
// Clients are accepted without authentication: the listening socket lives in the test's own
// folder (ICE's local transport under the private temporary folder it is given).
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// SMlib connections of the clients that have connected, in connection order; every command goes to
// all of them, and closeConnection drops one once it closes.
std::vector<SmsConn> clients;
// The listening socket's path: removed when the test ends this manager.
char socketPath[256] = {};

// Runs on SIGTERM and at the end of standard input, removing the socket file when its path was
// found and exiting with status 0.
void onTerm(int) {
    if (socketPath[0])
        ::unlink(socketPath);
    ::_exit(0);
}
// ICE connections accepted by main and polled for messages; an entry leaves on a clean close or on
// an I/O error.
std::vector<IceConn> connections;

// Flushed after each line because stdout into the test's pipe is fully buffered, and the test
// waits for its lines one by one.
void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Keeps the id a restarting client offers, else makes a new one. A new client is then asked for a
// local, non-shutdown save without interaction, so a save-done line follows its registration.
Status registerClient(SmsConn conn, SmPointer, char* previousId) {
    char* id = previousId ? previousId : SmsGenerateClientID(conn);
    say(std::string("registered") + (previousId ? " previous=" + std::string(previousId) : ""));
    SmsRegisterClientReply(conn, id);
    if (!previousId)
        SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
    return 1;
}

// Only reported; the client is let interact when the test sends "interact".
void interactRequest(SmsConn, SmPointer, int) {
    say("interact-request");
}

void interactDone(SmsConn, SmPointer, Bool cancel) {
    say("interact-done cancel=" + std::to_string(cancel ? 1 : 0));
}

// A client's own request for a save is ignored: no save is started for it.
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {
}

// Phase 2 is granted at once, without waiting on any other client.
void phase2Request(SmsConn conn, SmPointer) {
    SmsSaveYourselfPhase2(conn);
}

void saveYourselfDone(SmsConn, SmPointer, Bool success) {
    say("save-done success=" + std::to_string(success ? 1 : 0));
}

// The reasons are freed unread. Shutdown negotiation is turned off so IceCloseConnection closes at
// once without asking the peer; the ICE connection then leaves its list, which is why main walks a
// copy of that list.
void closeConnection(SmsConn conn, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    say("closed");
    IceConn ice = SmsGetIceConnection(conn);
    for (std::size_t i = 0; i < clients.size(); ++i)
        if (clients[i] == conn) {
            clients.erase(clients.begin() + long(i));
            break;
        }
    SmsCleanUp(conn);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    for (std::size_t i = 0; i < connections.size(); ++i)
        if (connections[i] == ice) {
            connections.erase(connections.begin() + long(i));
            break;
        }
}

// Each property becomes one line, "property NAME" and then its values, each after a blank. A CARD8
// value prints as its number, so a byte 2 gives " 2"; any other value is copied by its length, so
// a value holding blanks reads as several words. Each property and the array are freed here.
void setProperties(SmsConn, SmPointer, int count, SmProp** props) {
    for (int i = 0; i < count; ++i) {
        std::string line = std::string("property ") + props[i]->name;
        // A number (the restart style hint) as its digits.
        const bool number = std::strcmp(props[i]->type, SmCARD8) == 0;
        for (int v = 0; v < props[i]->num_vals; ++v)
            line +=
                number ? " " + std::to_string(*static_cast<unsigned char*>(props[i]->vals[v].value))
                       : " " + std::string(static_cast<const char*>(props[i]->vals[v].value),
                                           std::size_t(props[i]->vals[v].length));
        say(line);
        SmFreeProperty(props[i]);
    }
    std::free(props);
}

void deleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn conn, SmPointer) {
    SmsReturnProperties(conn, 0, nullptr);
}

// The client is listed before it registers, so commands reach it from the start; the mask turns on
// each callback set below, and returning 1 accepts it.
Status newClient(SmsConn conn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
    clients.push_back(conn);
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = phase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    return 1;
}

// Accepts every host; it serves both as SMlib's host check and as each listener's.
Bool anyHost(char*) {
    return True;
}

void command(const std::string& line) {
    if (line.rfind("shutdown ", 0) == 0 || line == "checkpoint") {
        // substr(9) drops "shutdown ", so "shutdown any" gives "any"; a checkpoint, or any unknown
        // word, asks for no interaction.
        const std::string how = line == "checkpoint" ? "none" : line.substr(9);
        const int style = how == "any"      ? SmInteractStyleAny
                          : how == "errors" ? SmInteractStyleErrors
                                            : SmInteractStyleNone;
        for (SmsConn c : clients)
            SmsSaveYourself(c, SmSaveBoth, line != "checkpoint", style, False);
    } else if (line == "interact") {
        for (SmsConn c : clients)
            SmsInteract(c);
    } else if (line == "die") {
        for (SmsConn c : clients)
            SmsDie(c);
    } else if (line == "cancelled") {
        for (SmsConn c : clients)
            SmsShutdownCancelled(c);
    }
    // Flushed now, so the messages leave ICE's output buffers before poll blocks again.
    for (IceConn c : connections)
        IceFlush(c);
}

} // namespace

int main() {
    char error[256] = {};
    if (!SmsInitialize("quillbox-test", "1.0", newClient, nullptr, anyHost, sizeof error, error)) {
        std::fprintf(stderr, "smserver: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "smserver: %s\n", error);
        return 1;
    }
    std::string address;
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listeners[i], anyHost);
        char* id = IceGetListenConnectionString(listeners[i]);
        // Only a local listener's address is announced, the last one when there are several; the
        // others are still polled and accepted.
        if (std::strncmp(id, "local/", 6) == 0)
            address = id;
        std::free(id);
    }
    if (address.empty()) {
        std::fprintf(stderr, "smserver: no local transport\n");
        return 1;
    }
    // The path follows the first colon: "local/host:/tmp/.ICE-unix/42" gives "/tmp/.ICE-unix/42",
    // with a leading "@" skipped. Without a colon, no file is removed on exit.
    const std::size_t colon = address.find(':');
    if (colon != std::string::npos)
        // An abstract socket ("@/tmp/...") has its file beside it for the other transport.
        std::snprintf(socketPath, sizeof socketPath, "%s",
                      address.c_str() + colon + 1 + (address[colon + 1] == '@' ? 1 : 0));
    // Set before the address is printed, so the test can end the manager as soon as it reads that
    // line.
    std::signal(SIGTERM, onTerm);
    say("SESSION_MANAGER=" + address);

    std::string input;
    for (;;) {
        // Rebuilt on each pass because connections change: index 0 is standard input, indexes 1 to
        // count are the listeners, and each connection follows in list order.
        std::vector<pollfd> fds;
        fds.push_back({0, POLLIN, 0});
        for (int i = 0; i < count; ++i)
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        for (IceConn c : connections)
            fds.push_back({IceConnectionNumber(c), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents) {
            char buffer[256];
            const ssize_t n = ::read(0, buffer, sizeof buffer);
            // End of input or a read error ends the manager just as SIGTERM does.
            if (n <= 0)
                onTerm(0);
            input.append(buffer, std::size_t(n));
            std::size_t end;
            // Each full line runs as a command; a partial one stays in input until its newline
            // arrives.
            while ((end = input.find('\n')) != std::string::npos) {
                command(input.substr(0, end));
                input.erase(0, end + 1);
            }
        }
        for (int i = 0; i < count; ++i) {
            if (!fds[std::size_t(i) + 1].revents)
                continue;
            IceAcceptStatus status;
            IceConn conn = IceAcceptConnection(listeners[i], &status);
            if (!conn)
                continue;
            // Processes messages until the connection setup is settled, so only accepted
            // connections join the list.
            while (IceConnectionStatus(conn) == IceConnectPending)
                IceProcessMessages(conn, nullptr, nullptr);
            if (IceConnectionStatus(conn) == IceConnectAccepted)
                connections.push_back(conn);
            else
                IceCloseConnection(conn);
        }
        // A copy, because processing a message can run closeConnection, which erases from
        // connections.
        const std::vector<IceConn> open = connections;
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (!fds[std::size_t(count) + 1 + i].revents)
                continue;
            // An I/O error means the client went away without closing; it is reported with the
            // same "closed" line as a clean close.
            if (IceProcessMessages(open[i], nullptr, nullptr) == IceProcessMessagesIOError) {
                say("closed");
                for (std::size_t k = 0; k < connections.size(); ++k)
                    if (connections[k] == open[i])
                        connections.erase(connections.begin() + long(k));
                IceSetShutdownNegotiation(open[i], False);
                IceCloseConnection(open[i]);
            }
        }
    }
}
