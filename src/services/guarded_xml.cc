#include "services/guarded_xml.h"

namespace vok::services {

GuardedXmlReader::GuardedXmlReader(std::string_view bytes, std::string_view what)
    : bytes_(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))),
      what_(what) {
  reader_.addData(bytes_);
  // No entity is expanded (declared ones are refused at the document type);
  // the limit holds should one slip through all the same.
  reader_.setEntityExpansionLimit(0);
}

bool GuardedXmlReader::Fail(std::string reason) {
  reason_ = std::move(reason);
  return false;
}

bool GuardedXmlReader::Next() {
  if (Failed() || reader_.atEnd()) return false;
  const QXmlStreamReader::TokenType token = reader_.readNext();
  const std::string line = " (line " + std::to_string(reader_.lineNumber()) + ")";
  switch (token) {
    case QXmlStreamReader::Invalid:
      if (reader_.error() == QXmlStreamReader::PrematureEndOfDocumentError && !any_element_)
        return Fail("The " + what_ + " is empty");
      if (reader_.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return Fail("The " + what_ + " ends before its last element is closed" + line);
      return Fail("The " + what_ +
                  " is not well-formed XML: " + reader_.errorString().toStdString() + line);
    case QXmlStreamReader::DTD:
      if (!reader_.entityDeclarations().isEmpty())
        return Fail("The " + what_ + " declares entities, which are not expanded" + line);
      break;
    case QXmlStreamReader::EntityReference:
      return Fail("The " + what_ + " uses an entity it does not declare, \"&" +
                  reader_.name().toString().toStdString() + ";\"" + line);
    case QXmlStreamReader::StartElement:
      any_element_ = true;
      if (++depth_ > kMaxXmlDepth)
        return Fail("The " + what_ + " nests its elements more than " +
                    std::to_string(kMaxXmlDepth) + " deep" + line);
      break;
    case QXmlStreamReader::EndElement:
      --depth_;
      break;
    case QXmlStreamReader::EndDocument:
      return false;
    default:
      break;
  }
  return true;
}

std::string GuardedXmlReader::ElementText(std::size_t max_bytes) {
  const int level = depth_;
  std::string text;
  bool whole = true;
  while (Next()) {
    if (reader_.isCharacters()) {
      // Each UTF-16 unit is at least one byte of UTF-8: a text longer in
      // units is too long before it is converted.
      if (whole && static_cast<std::size_t>(reader_.text().size()) <= max_bytes)
        text += reader_.text().toUtf8().toStdString();
      else
        whole = false;
      if (!whole || text.size() > max_bytes) {
        whole = false;
        text.clear();
      }
    } else if (reader_.isStartElement()) {
      whole = false;
      text.clear();
    } else if (reader_.isEndElement() && depth_ < level) {
      break;
    }
  }
  return whole ? text : std::string();
}

void GuardedXmlReader::SkipElement() {
  const int level = depth_;
  while (depth_ >= level && Next()) {
  }
}

std::string Attribute(const QXmlStreamReader& reader, std::string_view name) {
  return reader.attributes()
      .value(QString(), QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
      .toUtf8()
      .toStdString();
}

}  // namespace vok::services
