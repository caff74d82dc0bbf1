/*
 * Turns the list a ScreenSource gives into top-down records. The first screen counts as the main
 * display, and its frame is what the other rectangles are converted against. A missing source acts
 * like an empty list: mainHeight and all answer it with a usage error, present with false.
 */
#include "cli/CLIScreens.h"

namespace {

TopDownFrame topDown(const QRectF& global, const QRectF& primary) {
    const QRectF r = ScreenGeometry::toTopDown(ScreenGeometry::toWindowSystem(global, primary),
                                               primary.height());
    return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace

JSONValue ScreenJSON::toJSON() const {
    // The order here does not matter: JSONValue sorts members by key, so "frame" is written first.
    return JSONValue::Object{
        {"index", index}, {"main", main}, {"frame", frame.toJSON()}, {"visible", visible.toJSON()}};
}

namespace CLIScreens {

CLIResult<double> mainHeight(const ScreenSource& source) {
    // Calling an empty std::function would throw, so an unset source yields an empty vector of its
    // return type instead.
    const std::vector<ScreenGeometry::Screen> screens = source ? source() : decltype(source())();
    if (screens.empty())
        return CLIError::usage(noDisplayMessage);
    return screens.front().frame.height();
}

bool present(const std::function<bool()>& probe, const ScreenSource& source) {
    if (probe)
        return probe();
    return source && !source().empty();
}

std::vector<ScreenJSON> records(const std::vector<ScreenGeometry::Screen>& screens) {
    std::vector<ScreenJSON> result;
    if (screens.empty())
        return result;
    const QRectF primary = screens.front().frame;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        result.push_back({int(i), i == 0, topDown(screens[i].frame, primary),
                          topDown(screens[i].visible, primary)});
    }
    return result;
}

CLIResult<std::vector<ScreenJSON>> all(const ScreenSource& source) {
    const std::vector<ScreenGeometry::Screen> screens = source ? source() : decltype(source())();
    if (screens.empty())
        return CLIError::usage(noDisplayMessage);
    return records(screens);
}

} // namespace CLIScreens
