/*
 * Registers the tool and binds its three hooks by name, so such calls still resolve to a method.
 */
#include "zelvane/tools/zvBetaFeedbackT.h"

ZV_REGISTER(zvBetaFeedbackT, "zelvane.tools", 0)

void zvBetaFeedbackT::bind(zv::Binder<zvBetaFeedbackT>& b) {
    b.method<&zvBetaFeedbackT::takeOff>("takeOff")
        .method<&zvBetaFeedbackT::feedback>("feedback")
        .method<&zvBetaFeedbackT::checkpoint>("checkpoint");
}
