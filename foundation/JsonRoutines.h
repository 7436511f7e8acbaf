#pragma once
// Typed readers with a default and writers that keep default values out of
// theme documents. Every theme document is read and written through these,
// so they decide what a saved layout looks like.
//
// The runtime and the designer differ (IsDesignerBuild, foundation/EditMode.h):
// - writers, designer: a value equal to its default deletes the member;
//   runtime: it adds nothing, and an existing member takes the default value
//   (the member is never removed);
// - readers, designer: GetJsonStr and GetJsonInt delete a member whose value
//   read equals the default; the runtime's readers never change the node.
// A missing node or an empty name gives the default (readers) or does
// nothing (writers). Numbers are written with ".".
#include <QString>

class JsonNode;
class TextDictionary;

QString GetJsonStr(JsonNode *node, const QString &name, const QString &fallback);
// The value at a path of member names ("a.b[2].c").
QString GetJsonPathStr(JsonNode *node, const QString &path, const QString &fallback);
// GetJsonPathStr tidied by RoundNumberText: a number becomes its rounded integer.
QString GetJsonNumberText(JsonNode *node, const QString &path, const QString &fallback);
// The member's text read by StrToIntDefEx ("2.5" gives 2, "$FF" 255).
int GetJsonInt(JsonNode *node, const QString &name, int fallback);
// The member's text read by StrToBoolDefEx ("1", "true", "-1" are true).
bool GetJsonBool(JsonNode *node, const QString &name, bool fallback);

void SetJsonStr(JsonNode *node, const QString &name, const QString &value, const QString &fallback);
// An existing member takes the decimal text (keeping its kind); a new one is
// an integer member.
void SetJsonInt(JsonNode *node, const QString &name, int value, int fallback);
void SetJsonBool(JsonNode *node, const QString &name, bool value, bool fallback);
// Written with the shortest digits of a single ("0.3") and ".".
void SetJsonFloat(JsonNode *node, const QString &name, float value, float fallback);
// Every pair becomes a member (kind taken from the text) except the keys
// "target" and "enabled".
void ParamsToJson(JsonNode *node, const TextDictionary &params);
