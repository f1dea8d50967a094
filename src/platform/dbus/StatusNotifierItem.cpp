#include "platform/dbus/StatusNotifierItem.h"

#include <unistd.h>

#include <utility>

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QtEndian>

namespace tallyvane {
namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString labelProperty = QStringLiteral("XAyatanaLabel");
const QString labelGuideProperty = QStringLiteral("XAyatanaLabelGuide");
const QString newLabelSignal = QStringLiteral("XAyatanaNewLabel");

SniPixmap pixmap(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  SniPixmap out;
  out.width = argb.width();
  out.height = argb.height();
  out.argb.resize(static_cast<qsizetype>(argb.width()) * argb.height() * 4);
  auto* dst = reinterpret_cast<quint32*>(out.argb.data());
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      dst[static_cast<qsizetype>(y) * argb.width() + x] = qToBigEndian(line[x]);
    }
  }
  return out;
}

QString signature(const QVariant& value) {
  return QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
}

}  // namespace

// The item's object on the bus, served by hand so the label properties can come and go.
class StatusNotifierItem::Object : public QDBusVirtualObject {
 public:
  explicit Object(StatusNotifierItem& item) : item_(item) {}

  QString introspect(const QString&) const override {
    QString xml = QStringLiteral("<interface name=\"org.kde.StatusNotifierItem\">\n");
    const QVariantMap props = item_.properties();
    for (auto it = props.begin(); it != props.end(); ++it) {
      xml += QStringLiteral("<property name=\"%1\" type=\"%2\" access=\"read\"/>\n")
                 .arg(it.key(), signature(it.value()));
    }
    xml += QStringLiteral(
        "<method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/><arg name=\"y\" type=\"i\" "
        "direction=\"in\"/></method>\n"
        "<method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/><arg name=\"y\" "
        "type=\"i\" direction=\"in\"/></method>\n"
        "<method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/><arg name=\"y\" "
        "type=\"i\" "
        "direction=\"in\"/></method>\n"
        "<method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/><arg name=\"orientation\" "
        "type=\"s\" direction=\"in\"/></method>\n"
        "<signal name=\"NewTitle\"/><signal name=\"NewIcon\"/><signal name=\"NewAttentionIcon\"/>"
        "<signal name=\"NewOverlayIcon\"/><signal name=\"NewToolTip\"/>\n"
        "<signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>\n"
        "<signal name=\"XAyatanaNewLabel\"><arg name=\"label\" type=\"s\"/><arg name=\"guide\" "
        "type=\"s\"/></signal>\n"
        "</interface>\n");
    return xml;
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString interface = message.interface();
    const QString member = message.member();
    if (interface == propertiesInterface) {
      const QVariantList args = message.arguments();
      const QString wanted = args.value(0).toString();
      const bool ours = wanted.isEmpty() || wanted == itemInterface;
      if (member == QLatin1String("GetAll") && message.signature() == QLatin1String("s")) {
        const QVariantMap props = ours ? item_.properties() : QVariantMap{};
        if (props.contains(labelProperty)) {
          item_.names_.showLabel();
        }
        connection.send(message.createReply(QVariant::fromValue(props)));
        return true;
      }
      if (member == QLatin1String("Get") && message.signature() == QLatin1String("ss")) {
        const QVariantMap props = item_.properties();
        const QString name = args.value(1).toString();
        if (!ours || !props.contains(name)) {
          connection.send(message.createErrorReply(QDBusError::UnknownProperty,
                                                   QStringLiteral("No property %1").arg(name)));
        } else {
          if (name == labelProperty || name == labelGuideProperty) {
            item_.names_.showLabel();
          }
          connection.send(message.createReply(QVariant::fromValue(QDBusVariant(props.value(name)))));
        }
        return true;
      }
      if (member == QLatin1String("Set")) {
        connection.send(message.createErrorReply(QDBusError::PropertyReadOnly,
                                                 QStringLiteral("The properties are read-only")));
        return true;
      }
      return false;
    }
    if (interface != itemInterface && !interface.isEmpty()) {
      return false;
    }
    if ((member == QLatin1String("Activate") || member == QLatin1String("ContextMenu")) &&
        message.signature() == QLatin1String("ii")) {
      connection.send(message.createReply());
      QMetaObject::invokeMethod(
          &item_, [item = &item_] { Q_EMIT item->activateRequested(); }, Qt::QueuedConnection);
      return true;
    }
    if ((member == QLatin1String("SecondaryActivate") && message.signature() == QLatin1String("ii")) ||
        (member == QLatin1String("Scroll") && message.signature() == QLatin1String("is"))) {
      connection.send(message.createReply());
      return true;
    }
    return false;
  }

 private:
  StatusNotifierItem& item_;
};

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QObject* parent)
    : StatusNotifierTray(parent),
      bus_(std::move(bus)),
      object_(std::make_unique<Object>(*this)),
      watcher_(watcherService, bus_, QDBusServiceWatcher::WatchForOwnerChange),
      names_(QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(getpid())) {
  registerTrayDBusTypes();
  retireTimer_.setSingleShot(true);
  retireTimer_.setInterval(retireAfterMs);
  connect(&retireTimer_, &QTimer::timeout, this, &StatusNotifierItem::releaseRetiredName);
  menu_ = std::make_unique<DBusMenuExporter>(bus_, menuPath);
  bus_.registerVirtualObject(itemPath, object_.get(), QDBusConnection::SingleNode);
  connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& newOwner) {
            if (newOwner.isEmpty()) {
              hostGone();
            } else {
              registerWithWatcher();
              readHostState();
            }
          });
  bus_.connect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"),
               this, SLOT(readHostState()));
  bus_.connect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierHostUnregistered"),
               this, SLOT(readHostState()));
  // On the next turn, so a picture set right after construction is the one panels first read.
  QMetaObject::invokeMethod(
      this,
      [this] {
        takeServiceName();
        registerWithWatcher();
        readHostState();
      },
      Qt::QueuedConnection);
}

StatusNotifierItem::~StatusNotifierItem() {
  bus_.disconnect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"),
                  this, SLOT(readHostState()));
  bus_.disconnect(watcherService, watcherPath, watcherService,
                  QStringLiteral("StatusNotifierHostUnregistered"), this, SLOT(readHostState()));
  bus_.unregisterObject(itemPath);
  for (const QString& name : {names_.retiring(), names_.current()}) {
    if (!name.isEmpty()) {
      bus_.unregisterService(name);
    }
  }
}

QString StatusNotifierItem::toolTipBody(const QString& text) {
  return text.toHtmlEscaped();
}

QList<SniPixmap> StatusNotifierItem::pixmaps(const TrayPicture& picture) {
  QList<SniPixmap> out;
  for (const QImage* image : {&picture.icon, &picture.icon2x}) {
    if (!image->isNull()) {
      out << pixmap(*image);
    }
  }
  return out;
}

QVariantMap StatusNotifierItem::properties() const {
  QVariantMap props;
  props.insert(QStringLiteral("Category"), QStringLiteral("ApplicationStatus"));
  props.insert(QStringLiteral("Id"), QStringLiteral("tallyvane"));
  props.insert(QStringLiteral("Title"), QStringLiteral("Tallyvane"));
  props.insert(QStringLiteral("Status"), QStringLiteral("Active"));
  props.insert(QStringLiteral("WindowId"), 0);
  props.insert(QStringLiteral("IconThemePath"), QString());
  props.insert(QStringLiteral("IconName"), QString());
  props.insert(QStringLiteral("IconPixmap"), QVariant::fromValue(pixmaps_));
  props.insert(QStringLiteral("OverlayIconName"), QString());
  props.insert(QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(QList<SniPixmap>{}));
  props.insert(QStringLiteral("AttentionIconName"), QString());
  props.insert(QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(QList<SniPixmap>{}));
  SniToolTip tip;
  tip.title = QStringLiteral("Tallyvane");
  tip.text = toolTipBody(picture_.toolTip);
  props.insert(QStringLiteral("ToolTip"), QVariant::fromValue(tip));
  props.insert(QStringLiteral("ItemIsMenu"), true);
  props.insert(QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(menuPath)));
  if (picture_.label) {
    props.insert(labelProperty, *picture_.label);
    props.insert(labelGuideProperty, picture_.labelGuide);
  }
  props.insert(QStringLiteral("XAyatanaOrderingIndex"), QVariant::fromValue(uint{0}));
  return props;
}

void StatusNotifierItem::setPicture(const TrayPicture& picture) {
  mainThread_.check();
  const TrayPicture before = picture_;
  picture_ = picture;
  if (before.icon != picture.icon || before.icon2x != picture.icon2x) {
    pixmaps_ = pixmaps(picture);
    emitSignal(QStringLiteral("NewIcon"));
  }
  if (before.toolTip != picture.toolTip) {
    emitSignal(QStringLiteral("NewToolTip"));
  }
  if (before.label != picture.label || before.labelGuide != picture.labelGuide) {
    emitSignal(newLabelSignal);
  }
  if (before.label && !picture.label) {
    renew();
  }
}

void StatusNotifierItem::setMenu(const MenuSpec& menu) {
  mainThread_.check();
  menu_->setMenu(menu);
}

void StatusNotifierItem::setMenuSource(std::function<MenuSpec()> source) {
  mainThread_.check();
  menu_->setMenuSource(std::move(source));
}

void StatusNotifierItem::takeServiceName() {
  bus_.registerService(names_.start());
}

void StatusNotifierItem::renew() {
  if (names_.renew(picture_.label.has_value())) {
    bus_.registerService(names_.current());
    registerWithWatcher();
    retireTimer_.start();
  }
}

void StatusNotifierItem::releaseRetiredName() {
  mainThread_.check();
  bus_.unregisterService(names_.release());
  // What changed meanwhile, told once to the item that stays.
  const QSet<QString> held = std::exchange(heldSignals_, {});
  for (const QString& name : {QStringLiteral("NewIcon"), QStringLiteral("NewToolTip"), newLabelSignal}) {
    if (held.contains(name)) {
      emitSignal(name);
    }
  }
  // A label that came and went meanwhile may have been drawn on the item that stays.
  renew();
}

void StatusNotifierItem::registerWithWatcher() {
  if (names_.current().isEmpty()) {
    return;  // the first name registers when it is taken
  }
  QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherService,
                                                     QStringLiteral("RegisterStatusNotifierItem"));
  call << names_.current();
  // No watcher yet is normal: the service watcher registers the item when one appears.
  auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(pending, &QDBusPendingCallWatcher::finished, pending, &QObject::deleteLater);
}

void StatusNotifierItem::readHostState() {
  QDBusMessage call =
      QDBusMessage::createMethodCall(watcherService, watcherPath, propertiesInterface, QStringLiteral("Get"));
  call << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
  auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending] {
    pending->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *pending;
    setHostRegistered(!reply.isError() && reply.value().variant().toBool());
  });
}

void StatusNotifierItem::hostGone() {
  setHostRegistered(false);
}

void StatusNotifierItem::setHostRegistered(bool registered) {
  if (hostKnown_ && registered == hostRegistered_) {
    return;
  }
  hostKnown_ = true;
  hostRegistered_ = registered;
  Q_EMIT hostRegisteredChanged(registered);
}

void StatusNotifierItem::emitSignal(const QString& name) {
  // A signal reaches every item a panel holds for this connection, the retiring ones too.
  if (!names_.retiring().isEmpty()) {
    heldSignals_.insert(name);
    return;
  }
  QDBusMessage signal = QDBusMessage::createSignal(itemPath, itemInterface, name);
  if (name == newLabelSignal) {
    // Even an empty label turns a panel that draws labels from the icon for good: only an item
    // that may show one is told of its going.
    if (!picture_.label && !names_.labelShown()) {
      return;
    }
    if (picture_.label) {
      names_.showLabel();
    }
    signal << picture_.label.value_or(QString()) << picture_.labelGuide;
  }
  bus_.send(signal);
}

}  // namespace tallyvane
