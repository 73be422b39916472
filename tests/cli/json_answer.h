// The JSON answer of korvisto-cli --json, read with Qt's parser, which shares nothing with the
// program's writer.
#pragma once

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <string>

namespace korvisto::testing {

// The object that `out` (standard output) holds as its one line; an empty object, with a test
// failure, when it is not exactly one line of one JSON object.
inline QJsonObject ParseAnswer(const std::string& out) {
  EXPECT_TRUE(out.ends_with("\n")) << out;
  EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << out;
  EXPECT_TRUE(document.isObject()) << out;
  return document.object();
}

inline std::string Text(const QJsonValue& value) { return value.toString().toStdString(); }

}  // namespace korvisto::testing
