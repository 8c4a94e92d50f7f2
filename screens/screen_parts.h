// Pieces several screens share.
#pragma once

namespace twig {
class Node;
class ProgressTimer;
}  // namespace twig

// The splash and loading screens look the same: background, title, bar frame and an empty bar
// that fills from the left. Adds them to the scene layer and returns the bar.
twig::ProgressTimer* addLoadingLook(twig::Node* sceneLayer);
