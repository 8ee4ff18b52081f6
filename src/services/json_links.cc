/*
 * Reads the result links out of a JSON answer by parsing its body whole and handing each usable
 * address to a collector that fills the caller's list, which is emptied first so that no failure
 * leaves older links behind.
 */
#include "services/json_links.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include "services/next_page.h"
#include "services/own_links.h"

namespace vok::services {

bool GetJsonLinks(std::string_view answer, const std::vector<std::string>& own_domains,
                  LinkList* links, std::string* reason) {
  links->clear();
  std::string_view body;
  if (!DocumentBody(answer, "JSON answer", &body, reason)) return false;
  QJsonParseError error;
  // Qt's reader refuses invalid UTF-8 and nesting past a limit of its own,
  // and copies nothing of the body but the values it keeps.
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size())), &error);
  if (error.error != QJsonParseError::NoError) {
    *reason = "The answer is no JSON document: " + error.errorString().toStdString() + " at byte " +
              std::to_string(error.offset);
    return false;
  }
  const QJsonValue results = document.object().value(QLatin1StringView("results"));
  // For a top-level array, object() gives an empty object, so the lookup above is harmless and
  // both cases end here.
  if (!document.isObject() || !results.isArray()) {
    *reason = "The JSON answer has no \"results\" array";
    return false;
  }
  OwnLinkCollector collector(own_domains, links);
  for (const QJsonValue& result : results.toArray()) {
    const QJsonValue url = result.toObject().value(QLatin1StringView("url"));
    // An entry that is no object, such as 5, reads as an empty one and is skipped too.
    if (!url.isString()) continue;
    std::string address = TrimAddress(url.toString().toUtf8().toStdString());
    // The limit counts UTF-8 bytes after trimming: 65536 pass, 65537 do not.
    if (address.size() <= kMaxReferenceBytes) collector.Add(std::move(address));
  }
  return true;
}

}  // namespace vok::services
