#pragma once

#include <QByteArray>
#include <QXmlStreamReader>
#include <string>
#include <string_view>

namespace vok::services {

// Reads an XML document from a server (a result feed, a search description)
// token by token with the guards such a document needs:
// - a document type that declares entities is refused before any of them
//   is used, so that no entity is ever expanded (a few hundred bytes of
//   nested declarations otherwise grow into gigabytes), and a reference to
//   an entity the document does not declare is refused too;
// - elements nested deeper than kMaxXmlDepth are refused, which bounds what
//   the reader holds per open element;
// - what is not well-formed, bytes that are not in the document's encoding
//   included, an empty document and one that ends before its root is
//   closed fail with the reason and the line.
// Every failure leaves its reason, which names the document as what names
// it ("feed"), and ends the reading. The bytes must outlive the reader: they
// are read in place.
class GuardedXmlReader {
 public:
  GuardedXmlReader(std::string_view bytes, std::string_view what);

  // Moves to the next token and returns true, or returns false at the end
  // of the document and on a failure (Failed() and Reason() tell).
  bool Next();

  QXmlStreamReader& reader() { return reader_; }
  // How many elements are open, the current start element included.
  int depth() const { return depth_; }

  // The text of the current start element up to its end element, when it
  // holds text alone and at most max_bytes of it (in UTF-8); empty
  // otherwise. Reads on to the end element.
  std::string ElementText(std::size_t max_bytes);

  // Reads on to the end element of the current start element.
  void SkipElement();

  bool Failed() const { return !reason_.empty(); }
  const std::string& Reason() const { return reason_; }

 private:
  bool Fail(std::string reason);

  QByteArray bytes_;
  QXmlStreamReader reader_;
  std::string what_;
  std::string reason_;
  int depth_ = 0;
  bool any_element_ = false;
};

// The deepest nesting of elements read. Feeds and search descriptions nest
// five or six deep; extensions add a few.
inline constexpr int kMaxXmlDepth = 64;

// An attribute of the reader's current start element, in UTF-8; empty
// when it has none of that name (in no namespace).
std::string Attribute(const QXmlStreamReader& reader, std::string_view name);

}  // namespace vok::services
