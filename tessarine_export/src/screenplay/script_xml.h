#pragma once

#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

namespace tessarine_export {

// Streams an outside XML text under the readers' limits: a document type declaration (and so
// any entity of its own) is refused, as are texts and nesting beyond the limits.
class GuardedXmlReader {
public:
  static constexpr qsizetype kMaxChars = 64 * 1024 * 1024;
  static constexpr int kMaxDepth = 256;

  explicit GuardedXmlReader(const QString& xml);

  // Next token; false at the end of the document or on an error.
  bool readNext();
  QXmlStreamReader& stream() { return reader_; }
  bool hasError() const { return !error_.isEmpty(); }
  // "line L, column C: message".
  const QString& errorString() const { return error_; }

private:
  void fail(const QString& message);

  QXmlStreamReader reader_;
  QString error_;
  int depth_ = 0;
};

// The text with what XML 1.0 cannot hold left out: controls other than tab, line feed and
// carriage return, unpaired surrogates, U+FFFE and U+FFFF.
QString xmlSafeText(const QString& text);

// True when the name can stand as an attribute name without a namespace prefix.
bool isXmlAttributeName(QStringView name);

}  // namespace tessarine_export
