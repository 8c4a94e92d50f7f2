// Pieces several screens share.
#pragma once
#include <string>
#include <vector>

namespace twig {
class Node;
class ProgressBar;
}  // namespace twig

// The splash and loading screens look the same: background, title, bar frame and an empty bar
// that fills from the left. Adds them to the scene layer and returns the bar.
twig::ProgressBar* addLoadingLook(twig::Node* sceneLayer);
// Its pictures, and the banner placeholder's, which both screens show too.
std::vector<std::string> loadingLookPictures();

// Has the loader thread decode the pictures of the scene that comes next while this one runs;
// urgent ones go before anything asked for earlier.
void loadAhead(const std::vector<std::string>& pictures, bool urgent = false);
