/*
 * The base builds the pieces first; then index k takes "basket_1" to "basket_3" with their
 * "_front" rims.
 */
#include "levels/level_one.h"

#include <string>

void Level_One::createContent() {
    Level_Base::createContent();
    for (int k = 0; k < 3; ++k) {
        std::string name = "basket_" + std::to_string(k + 1);
        Basket_Back[k] = piece(name);
        Basket_Up[k] = piece(name + "_front");
    }
}
