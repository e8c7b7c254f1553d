#include "widgets/BackEffectWidget.h"

#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "views/DreamCard.h"
#include "tarnelle/tools/zvSceneT.h"

ZV_REGISTER(BackEffectWidget, "widgets", zv::IGUIWidget)

void BackEffectWidget::bind(zv::Binder<BackEffectWidget>& b) { b.ZV_METHOD(BackEffectWidget, onCreate); }

// Makes the cards once at creation and sends each flying into one shared box on the gpuUI layer.
void BackEffectWidget::onCreate() {
    tnSceneNode* box = scene->createGpuTransformNode("transform")->attach("gpuUI");
    cards_.clear();
    for (int32_t i = 0; i < DreamCard::kCount; ++i) {
        auto* card = create<DreamCard>();
        // A card that could not be made is skipped, so cards_ holds no null but may be shorter
        // than kCount.
        if (!card) continue;
        card->flyInto(box);
        cards_.push_back(card);
    }
}
