// A window for the capture tests: a title, known large text on a plain page, an optional tiny
// second window in front of it, and an optional always-on-top placement for the window that
// covers another application's, an optional frameless window, and an optional focused password or
// plain field. Prints "ready <window id>
// <tiny window id or 0>" once the window is shown and painted.
#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class Page : public QWidget {
 public:
  Page(QString text, bool translucent) : text_(std::move(text)) {
    if (translucent) {
      setAttribute(Qt::WA_TranslucentBackground);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    QFont font("DejaVu Sans");
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     text_);
  }

 private:
  QString text_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption title("title", "window title", "text");
  const QCommandLineOption text("text", "page text", "text");
  const QCommandLineOption geometry("place", "x,y,width,height (Qt itself takes -geometry)", "place",
                                    "40,40,700,500");
  const QCommandLineOption small("small", "also show a 60x60 window in front");
  const QCommandLineOption onTop("on-top", "stay above other windows");
  const QCommandLineOption translucent("translucent", "a 32-bit window with alpha");
  const QCommandLineOption frameless("frameless", "a window without the window manager's frame");
  const QCommandLineOption password("password", "a focused password field");
  const QCommandLineOption field("field", "a focused plain text field");
  parser.addOptions({title, text, geometry, small, onTop, translucent, frameless, password, field});
  parser.process(app);

  const QStringList parts = parser.value(geometry).split(',');
  Page page(parser.value(text), parser.isSet(translucent));
  page.setWindowTitle(parser.value(title));
  if (parser.isSet(onTop)) {
    page.setWindowFlag(Qt::WindowStaysOnTopHint);
  }
  if (parser.isSet(frameless)) {
    page.setWindowFlag(Qt::FramelessWindowHint);
  }
  page.setGeometry(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt(),
                   parts.value(3).toInt());
  if (parser.isSet(password) || parser.isSet(field)) {
    auto* input = new QLineEdit(&page);
    input->setAccessibleName(parser.isSet(password) ? "Password" : "Search");
    input->setEchoMode(parser.isSet(password) ? QLineEdit::Password : QLineEdit::Normal);
    input->setGeometry(20, parts.value(3).toInt() - 60, 300, 30);
    input->setFocus();
  }
  page.show();

  QLabel tiny("x");
  if (parser.isSet(small)) {
    tiny.setWindowTitle("tiny");
    tiny.setGeometry(parts.value(0).toInt() + 10, parts.value(1).toInt() + 10, 60, 60);
    tiny.setFixedSize(60, 60);
    tiny.show();
  }
  QTimer::singleShot(300, [&] {
    std::printf("ready %llu %llu\n", static_cast<unsigned long long>(page.winId()),
                parser.isSet(small) ? static_cast<unsigned long long>(tiny.winId()) : 0ULL);
    std::fflush(stdout);
  });
  return QApplication::exec();
}
