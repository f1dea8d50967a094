#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <filesystem>
#include <fstream>

#include <QBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include "CalendarViewFixture.h"
#include "app/calendar/ActivityMonthPicker.h"
#include "app/calendar/CalendarZoomControls.h"
#include "app/calendar/TimelineCanvas.h"
#include "app/style/ApplicationPalette.h"
#include "support/TemporaryFolder.h"

namespace tallyvane {
namespace {

using testing::berlin;
using testing::local;

// Application icons for the pictures: a desktop entry and a drawn PNG per application.
void writeIcons(const std::filesystem::path& data) {
  const struct {
    const char* id;
    QColor colour;
    const char* letter;
  } apps[] = {{"org.example.Notes", QColor(0xF2, 0xB1, 0x34), "N"},
              {"org.example.Editor", QColor(0x2D, 0x7F, 0xF9), "E"},
              {"org.example.Mail", QColor(0x34, 0xA8, 0x53), "M"}};
  std::filesystem::create_directories(data / "applications");
  std::filesystem::create_directories(data / "icons");
  for (const auto& app : apps) {
    const std::filesystem::path png = data / "icons" / (std::string(app.id) + ".png");
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(4, 4, 56, 56), 13, 13);
    painter.fillPath(shape, app.colour);
    QFont font = painter.font();
    font.setPixelSize(34);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(4, 4, 56, 56), Qt::AlignCenter, QString::fromLatin1(app.letter));
    painter.end();
    image.save(QString::fromStdString(png.string()));
    std::ofstream(data / "applications" / (std::string(app.id) + ".desktop"))
        << "[Desktop Entry]\nType=Application\nName=" << app.letter << "\nIcon=" << png.string() << "\n";
  }
}

class CalendarScreenshots : public testing::CalendarViewFixture {
 protected:
  QString folder = qEnvironmentVariable("TALLYVANE_SCREENSHOTS");

  void save(QWidget& widget, const QString& name) {
    ASSERT_TRUE(widget.grab().save(QDir(folder).filePath(name))) << name.toStdString();
  }
};

TEST_F(CalendarScreenshots, Screenshots) {
  if (folder.isEmpty()) {
    GTEST_SKIP() << "set TALLYVANE_SCREENSHOTS to a folder to save the calendar";
  }
  testing::TemporaryFolder data;
  writeIcons(data.path());
  ApplicationIconCache drawn{ApplicationIconLocator({data.path()}, {})};
  // As users see it: the desktop's wish over the toolkit's own light palette.
  const ApplicationPalette palette(preference);
  for (const bool dark : {false, true}) {
    const QString scheme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    preference.setColorScheme(dark ? ActivityAppearance::ColorScheme::dark
                                   : ActivityAppearance::ColorScheme::light);

    source.setData({}, {});
    controller = std::make_unique<CalendarController>(source, CalendarText(berlin(), "en_US"), executor);
    view = std::make_unique<ActivityCalendarView>(
        *controller, preference,
        [&drawn](const std::optional<std::string>& identity) { return drawn.icon(identity); });
    view->resize(960, 720);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    executor.runUntilIdle();
    save(*view, QStringLiteral("calendar-empty-%1.png").arg(scheme));

    setSessions(busyDay());
    view->resize(960, 960);
    view->zoom(CalendarState::minimumPointsPerHour - CalendarState::defaultPointsPerHour);
    controller->enterCard(controller->day().blocks().at(3).id());
    executor.runUntilIdle();
    view->scrollArea().verticalScrollBar()->setValue(pixel(12 + 9.25 * 160));
    save(*view, QStringLiteral("calendar-day-%1.png").arg(scheme));

    // The cards up close: selected, at rest, hovered, another category, summarising.
    controller->clickCard(controller->day().blocks().at(1).id());
    QWidget cards;
    cards.setAutoFillBackground(true);
    QPalette ground = cards.palette();
    ground.setColor(QPalette::Window, preference.appearance(cards.palette()).surface);
    cards.setPalette(ground);
    SessionCard::Shared shared;
    auto* column = new QVBoxLayout(&cards);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    for (std::size_t i : {1UL, 0UL, 3UL, 4UL, 5UL}) {
      auto* card = new SessionCard(
          *controller, preference,
          [&drawn](const std::optional<std::string>& identity) { return drawn.icon(identity); }, shared);
      card->setBlock(controller->day().blocks().at(i));
      card->setFixedSize(560, i == 1 ? 56 : 40);
      column->addWidget(card);
    }
    cards.setAttribute(Qt::WA_DontShowOnScreen);
    cards.show();
    save(cards, QStringLiteral("calendar-cards-%1.png").arg(scheme));

    auto picker = std::make_unique<ActivityMonthPicker>(*controller, preference);
    picker->setAttribute(Qt::WA_DontShowOnScreen);
    picker->show();
    save(*picker, dark ? QStringLiteral("calendar-month-picker-dark.png")
                       : QStringLiteral("calendar-month-picker.png"));
  }
}

}  // namespace
}  // namespace tallyvane
