#include "platform/x11/X11ActivationWatch.h"

#include <xcb/xcb.h>
#include <QSocketNotifier>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/x11/WindowOwner.h"
#include "platform/x11/XcbReply.h"

namespace tallyvane {
namespace {

// Longest property value read, in 32-bit units: names of applications are short.
constexpr std::uint32_t kPropertyLongs = 256;

}  // namespace

struct X11ActivationWatch::Atoms {
  xcb_atom_t activeWindow = XCB_ATOM_NONE;
  xcb_atom_t gtkApplicationId = XCB_ATOM_NONE;
  xcb_atom_t kdeDesktopFile = XCB_ATOM_NONE;
  xcb_atom_t wmPid = XCB_ATOM_NONE;
};

QString X11ActivationWatch::identityOf(const WindowFacts& facts) {
  const std::string identity = ApplicationNames::applicationIdentity(facts.names, facts.pid);
  if (!identity.empty())
    return QString::fromStdString(identity);
  if (facts.pid != 0)
    return QStringLiteral("pid:") + QString::number(facts.pid);
  return {};
}

X11ActivationWatch::X11ActivationWatch(QObject* parent) : QObject(parent) {}

X11ActivationWatch::~X11ActivationWatch() {
  stop();
}

bool X11ActivationWatch::start() {
  if (connection_ != nullptr)
    return true;
  if (qEnvironmentVariableIsEmpty("DISPLAY"))
    return false;
  int screenNumber = 0;
  connection_ = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection_) != 0) {
    stop();
    return false;
  }
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
    xcb_screen_next(&screens);
  if (screens.rem == 0) {
    stop();
    return false;
  }
  root_ = screens.data->root;
  atoms_ = std::make_unique<Atoms>();
  atoms_->activeWindow = internAtom(connection_, "_NET_ACTIVE_WINDOW");
  atoms_->gtkApplicationId = internAtom(connection_, "_GTK_APPLICATION_ID");
  atoms_->kdeDesktopFile = internAtom(connection_, "_KDE_NET_WM_DESKTOP_FILE");
  atoms_->wmPid = internAtom(connection_, "_NET_WM_PID");
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection_);
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &X11ActivationWatch::onReadable);
  readActiveWindow(false);
  // Replies read above may have queued events already.
  onReadable();
  return connection_ != nullptr;
}

void X11ActivationWatch::stop() {
  notifier_.reset();
  if (connection_ != nullptr)
    xcb_disconnect(connection_);
  connection_ = nullptr;
}

void X11ActivationWatch::onReadable() {
  bool activeChanged = false;
  while (connection_ != nullptr) {
    xcb_generic_event_t* event = xcb_poll_for_event(connection_);
    if (event == nullptr)
      break;
    const XcbReply<xcb_generic_event_t> freed(event);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
      continue;
    const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
    if (property->window == root_ && property->atom == atoms_->activeWindow)
      activeChanged = true;
  }
  if (connection_ != nullptr && xcb_connection_has_error(connection_) != 0) {
    // The display went away: nothing more to report.
    stop();
    return;
  }
  if (activeChanged) {
    readActiveWindow(true);
    // Looking at the window read replies, and events may have queued behind them.
    onReadable();
  }
}

void X11ActivationWatch::readActiveWindow(bool report) {
  const auto cookie = xcb_get_property(connection_, 0, root_, atoms_->activeWindow, XCB_ATOM_WINDOW, 0, 1);
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
  if (!reply || xcb_get_property_value_length(reply.get()) < 4)
    return;
  xcb_window_t window = XCB_WINDOW_NONE;
  std::memcpy(&window, xcb_get_property_value(reply.get()), sizeof window);
  activeWindow_ = window;
  // Focus on the desktop or between windows names no application.
  if (window == XCB_WINDOW_NONE)
    return;
  const QString identity = identityOf(factsOf(window));
  if (identity.isEmpty() || identity == identity_)
    return;
  identity_ = identity;
  if (report)
    Q_EMIT applicationActivated(identity);
}

QString X11ActivationWatch::textProperty(std::uint32_t window, std::uint32_t atom) {
  if (atom == XCB_ATOM_NONE)
    return {};
  const auto cookie =
      xcb_get_property(connection_, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, kPropertyLongs);
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
  if (!reply || reply->format != 8)
    return {};
  const auto length = xcb_get_property_value_length(reply.get());
  return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

X11ActivationWatch::WindowFacts X11ActivationWatch::factsOf(std::uint32_t window) {
  WindowFacts facts;
  facts.names.gtkApplicationId = textProperty(window, atoms_->gtkApplicationId).toStdString();
  facts.names.kdeDesktopFile = textProperty(window, atoms_->kdeDesktopFile).toStdString();
  facts.pid = static_cast<quint32>(WindowOwner::processOf(connection_, window, atoms_->wmPid));
  if (facts.pid != 0)
    facts.names.flatpakId = ApplicationNames::flatpakId(facts.pid).value_or(std::string());
  // WM_CLASS holds "instance\0class\0".
  const QString wmClass = textProperty(window, XCB_ATOM_WM_CLASS);
  const auto parts = wmClass.split(QChar(u'\0'), Qt::SkipEmptyParts);
  if (parts.size() >= 2) {
    facts.names.wmClassInstance = parts.at(0).toStdString();
    facts.names.wmClassClass = parts.at(1).toStdString();
  }
  return facts;
}

}  // namespace tallyvane
