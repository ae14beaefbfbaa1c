/*
 * Declares the JSON encoders for the dashboard summary, the sales figures of a period, and the
 * recent sale lines.
 */
#pragma once

#include "http/json.hpp"
#include "modules/catalog/picture_store.hpp"
#include "modules/dashboards/service.hpp"

namespace tobaro::dashboards {

http::Json summary_to_json(const Summary& s);
// `[]` without a sale, else one element.
http::Json period_to_json(const PeriodFigures& f);
http::Json recent_to_json(const std::vector<RecentLine>& lines,
                          const catalog::PictureStore& pictures);

}  // namespace tobaro::dashboards
