// The banner placeholder every screen and level shows.
#pragma once

namespace twig {
class Node;
class Sprite;
}  // namespace twig

// Its top edge on the bottom edge of the screen, above everything else.
twig::Sprite* addAdSpace(twig::Node* sceneLayer);
// Its picture.
const char* adSpacePicture();
