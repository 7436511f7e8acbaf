// The background picture of the theme window and of the view pager's pages
// in the layout: "src", "color", "wrapMode", "hAlign" and "vAlign".
#pragma once

class JsonNode;

namespace vt::scene {

class TvtImage;

void LoadWallpaperAttr(TvtImage *image, JsonNode *json);
void SaveWallpaperAttr(TvtImage *image, JsonNode *json);

} // namespace vt::scene
