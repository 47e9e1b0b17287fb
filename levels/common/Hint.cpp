/*
 * Turns a hint value into the matching instruction call on Gen: a tap passes one point, a drag
 * two, and a hint of kind None leaves the layer untouched.
 */
#include "levels/common/Hint.h"

#include "toolkit/GeneratorClass.h"

namespace step {

void showHint(eng::Node* layer, const Hint& hint, float delay) {
    if (!layer) return;
    switch (hint.kind) {
        case Hint::Kind::Tap:
            Gen.SetScaleInstruction(layer, hint.at, delay);
            break;
        case Hint::Kind::Drag:
            Gen.SetMoveInstruction(layer, hint.from, hint.to, delay);
            break;
        case Hint::Kind::None:
            break;
    }
}

void clearHint(eng::Node* layer) {
    if (layer) Gen.ClearInstruction(layer);
}

}  // namespace step
