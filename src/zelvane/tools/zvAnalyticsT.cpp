/*
 * Registers the analytics tool and binds its six hooks by name, so calls to them resolve while
 * their empty bodies discard the arguments.
 */
#include "zelvane/tools/zvAnalyticsT.h"

ZV_REGISTER(zvAnalyticsT, "zelvane.tools", zv::IRecyclable)

void zvAnalyticsT::bind(zv::Binder<zvAnalyticsT>& b) {
    b.method<&zvAnalyticsT::start>("start")
        .method<&zvAnalyticsT::stop>("stop")
        .method<&zvAnalyticsT::event>("event")
        .method<&zvAnalyticsT::error>("error")
        .method<&zvAnalyticsT::timeStart>("timeStart")
        .method<&zvAnalyticsT::timeStop>("timeStop");
}
