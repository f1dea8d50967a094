#include "app/updates/AppcastReader.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include "updates/UpdateError.h"

namespace tallyvane::AppcastReader {
namespace {

// Release notes longer than this are cut: the window shows them, nothing else reads them.
constexpr qsizetype maximumNotesCharacters = 20'000;

[[noreturn]] void invalid() {
  throw UpdateError(UpdateError::Kind::feedInvalid);
}

std::string utf8(QStringView text) {
  return text.toString().toStdString();
}

std::uint64_t length(QStringView text) {
  bool ok = false;
  const qulonglong value = text.toULongLong(&ok, 10);
  if (!ok || text.isEmpty() || !text.front().isDigit())
    return 0;
  return value;
}

UpdateItem readItem(QXmlStreamReader& reader) {
  const QString own =
      QString::fromUtf8(updateNamespace.data(), static_cast<qsizetype>(updateNamespace.size()));
  UpdateItem item;
  while (reader.readNextStartElement()) {
    const QStringView name = reader.name();
    const bool ours = reader.namespaceUri() == own;
    const bool plain = reader.namespaceUri().isEmpty();
    if (plain && name == u"title") {
      item.title = utf8(reader.readElementText(QXmlStreamReader::IncludeChildElements));
    } else if (plain && name == u"description") {
      QString notes = reader.readElementText(QXmlStreamReader::IncludeChildElements);
      if (notes.size() > maximumNotesCharacters)
        notes.truncate(maximumNotesCharacters);
      item.releaseNotes = utf8(notes.trimmed());
    } else if (ours && name == u"version") {
      item.buildVersion = utf8(reader.readElementText().trimmed());
    } else if (ours && name == u"shortVersion") {
      item.shortVersion = utf8(reader.readElementText().trimmed());
    } else if (ours && name == u"system") {
      item.system = utf8(reader.readElementText().trimmed());
    } else if (ours && name == u"architecture") {
      item.architecture = utf8(reader.readElementText().trimmed());
    } else if (plain && name == u"enclosure") {
      const QXmlStreamAttributes attributes = reader.attributes();
      item.packageURL = utf8(attributes.value(QString(), QStringLiteral("url")));
      item.packageLength = length(attributes.value(QString(), QStringLiteral("length")));
      item.signature = utf8(attributes.value(own, QStringLiteral("signature")));
      reader.skipCurrentElement();
    } else {
      reader.skipCurrentElement();
    }
  }
  return item;
}

}  // namespace

std::vector<UpdateItem> read(std::string_view xml) {
  QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
  reader.setNamespaceProcessing(true);
  std::vector<UpdateItem> items;
  bool sawRss = false;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
      invalid();
    if (token != QXmlStreamReader::StartElement)
      continue;
    const QStringView name = reader.name();
    if (!sawRss) {
      if (name != u"rss" || !reader.namespaceUri().isEmpty())
        invalid();
      sawRss = true;
    } else if (name == u"item" && reader.namespaceUri().isEmpty()) {
      items.push_back(readItem(reader));
    }
  }
  if (reader.hasError() || !sawRss)
    invalid();
  return items;
}

}  // namespace tallyvane::AppcastReader
