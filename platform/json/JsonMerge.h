#pragma once
// Writing changed values into a document as it was read, so that a save
// keeps what the load read: members nobody changed keep their kind, their
// text and their place ("font.size": 27 stays an integer, the text "1e3"
// stays a text), members nobody knows stay as written, and only what
// changed is written, in the kind the member had.
//
// A writer's view is the object a writer produces for a thing (its members
// at their current values). Comparing the view taken right after loading
// (`before`) with the view at save time (`after`) tells what changed; those
// changes are applied to the node as read (`target`).
//
// Member names match exactly, else without regard to case (the readers
// take names without case). A name that occurs once in a view matches the
// last member of that name in the target, the one a reader takes last; a
// name a view holds several times (named entries such as actions) matches
// by occurrence.
#include "platform/json/JsonNode.h"

namespace json_merge {

// Whether two values mean the same to a reader: numbers of either kind and
// number texts by value (compared as singles too, the precision the writers
// keep), truth values against "true"/"false"/"1"/"0"/"-1" and numbers,
// texts exactly or as comma-separated number lists ("0, 0,0" and "0,0,0"),
// containers member by member in order.
bool SameMeaning(const JsonNode &a, const JsonNode &b);

// Gives `target` the value of `value`, keeping the target's kind where the
// value fits it: a text member stays a text, an integer member stays an
// integer for a whole number, a float member stays a float. Containers take
// the value's structure; their members that mean the same keep their form.
void TakeValueKeepKind(JsonNode &target, const JsonNode &value);

// Applies to the object `target` what changed from `before` to `after`
// (both objects): changed members take their new value (recursively for
// objects), new members are appended, members gone from the view are
// removed. Nothing changes when the views mean the same.
void ApplyChanges(JsonNode &target, const JsonNode &before, const JsonNode &after);

// The member of `target` that a view's member of that name corresponds to
// (see above); nullptr when there is none. occurrence counts from 0 among
// the view's members of that name, of which the view holds `count`.
JsonNode *MatchMember(const JsonNode &target, const QString &name, int occurrence, int count);

} // namespace json_merge
