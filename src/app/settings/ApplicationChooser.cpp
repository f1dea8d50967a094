#include "app/settings/ApplicationChooser.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "BuildConfiguration.h"
#include "app/autotrack/ApplicationIconLocator.h"
#include "app/autotrack/ApplicationIconRenderer.h"
#include "app/system/DesktopApplicationIndex.h"

namespace tallyvane {
namespace {

constexpr int identityRole = Qt::UserRole;
constexpr int desktopIdRole = Qt::UserRole + 1;

// Every row has an icon, so the names start at the same place: the application's own, else the
// theme's generic one, else the generic icon drawn in code.
QIcon iconOf(const ApplicationIconLocator& locator, const std::string& value) {
  if (const std::optional<std::filesystem::path> file = locator.resolveIcon(value)) {
    QIcon found(QString::fromStdString(file->string()));
    if (!found.availableSizes().isEmpty() || !found.pixmap(24, 24).isNull()) {
      return found;
    }
  }
  QIcon themed = QIcon::fromTheme(QString::fromStdString(value),
                                  QIcon::fromTheme(QStringLiteral("application-x-executable")));
  if (!themed.isNull()) {
    return themed;
  }
  return QIcon(QPixmap::fromImage(ApplicationIconRenderer::genericIcon()));
}

// This application's windows are always private: excluding it would change nothing.
bool isThisApplication(const DesktopApplication& application) {
  const QString own = QString::fromUtf8(BuildConfiguration::bundleIdentifier.data(),
                                        static_cast<qsizetype>(BuildConfiguration::bundleIdentifier.size()));
  return QString::fromStdString(application.identity).compare(own, Qt::CaseInsensitive) == 0 ||
         QString::fromStdString(application.desktopId).compare(own, Qt::CaseInsensitive) == 0;
}

}  // namespace

ApplicationChooser::ApplicationChooser(const DesktopApplicationIndex& index, QWidget* parent)
    : QDialog(parent) {
  // A dialog does not take its parent's palette by itself: the chooser shows the colours of the
  // sheet that opens it.
  if (parent != nullptr) {
    setPalette(parent->palette());
  }
  setWindowTitle(QStringLiteral("Exclude an App"));
  setWindowModality(Qt::WindowModal);
  resize(420, 480);

  auto* layout = new QVBoxLayout(this);
  filter_ = new QLineEdit(this);
  filter_->setPlaceholderText(QStringLiteral("Search applications"));
  filter_->setClearButtonEnabled(true);
  filter_->setAccessibleName(QStringLiteral("Search applications"));
  layout->addWidget(filter_);

  list_ = new QListWidget(this);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setIconSize(QSize(24, 24));
  list_->setUniformItemSizes(true);
  list_->setAccessibleName(QStringLiteral("Applications"));
  std::vector<std::filesystem::path> pixmaps{"/usr/share/pixmaps"};
  const ApplicationIconLocator locator(DesktopApplicationIndex::environmentFolders(), std::move(pixmaps));
  for (const DesktopApplication& application : index.applications()) {
    if (isThisApplication(application)) {
      continue;
    }
    // Names come from outside: a QListWidgetItem shows plain text.
    auto* item =
        new QListWidgetItem(iconOf(locator, application.icon), QString::fromStdString(application.name));
    item->setData(identityRole, QString::fromStdString(application.identity));
    item->setData(desktopIdRole, QString::fromStdString(application.desktopId));
    list_->addItem(item);
  }
  layout->addWidget(list_, 1);

  auto* buttons = new QDialogButtonBox(this);
  // Styles that put icons on standard buttons would give "Cancel" one and "Exclude" none: both
  // are shown as text alone.
  buttons->addButton(QDialogButtonBox::Cancel)->setIcon(QIcon());
  choose_ = buttons->addButton(QStringLiteral("Exclude"), QDialogButtonBox::AcceptRole);
  choose_->setDefault(true);
  layout->addWidget(buttons);

  connect(filter_, &QLineEdit::textChanged, this, &ApplicationChooser::applyFilter);
  connect(list_, &QListWidget::itemSelectionChanged, this, &ApplicationChooser::updateButton);
  connect(list_, &QListWidget::itemActivated, this, [this] { accept(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  updateButton();
  filter_->setFocus();
}

void ApplicationChooser::applyFilter(const QString& text) {
  const QString wanted = text.trimmed();
  QListWidgetItem* firstShown = nullptr;
  for (int row = 0; row < list_->count(); ++row) {
    QListWidgetItem* item = list_->item(row);
    const bool shown = wanted.isEmpty() || item->text().contains(wanted, Qt::CaseInsensitive) ||
                       item->data(desktopIdRole).toString().contains(wanted, Qt::CaseInsensitive);
    item->setHidden(!shown);
    if (shown && firstShown == nullptr) {
      firstShown = item;
    }
  }
  // Typing then Return picks the first match.
  QListWidgetItem* current = list_->currentItem();
  if (current == nullptr || current->isHidden()) {
    list_->setCurrentItem(firstShown);
  }
  updateButton();
}

void ApplicationChooser::updateButton() {
  const QListWidgetItem* current = list_->currentItem();
  choose_->setEnabled(current != nullptr && !current->isHidden() && current->isSelected());
}

std::optional<std::string> ApplicationChooser::chosenIdentity() const {
  const QListWidgetItem* current = list_->currentItem();
  if (result() != QDialog::Accepted || current == nullptr || current->isHidden() || !current->isSelected()) {
    return std::nullopt;
  }
  return current->data(identityRole).toString().toStdString();
}

}  // namespace tallyvane
