#pragma once
// The needles of the gauges as (across, along) pairs in units of the radius, the last point
// repeating the first, each with the width fraction that PlaceBox widens its box by.

namespace viewer::needles {

// Speed, compass, analog channel, the clock's minute hand and the altimeter's hundreds.
inline constexpr float kSlim[6][2] = {{-0.03f, 0.1f}, {0.03f, 0.1f}, {0.03f, 0.75f},
                                      {0.0f, 0.9f},   {-0.03f, 0.75f}, {-0.03f, 0.1f}};
inline constexpr float kSlimBox = 0.06f;

// The clock's hour hand and the altimeter's thousands.
inline constexpr float kBroad[6][2] = {{-0.03f, 0.1f}, {0.03f, 0.1f}, {0.08f, 0.45f},
                                       {0.0f, 0.7f},   {-0.08f, 0.45f}, {-0.03f, 0.1f}};
inline constexpr float kBroadBox = 0.16f;

// The altimeter's ten-thousands: a thin line ending in a triangle at the rim.
inline constexpr float kRimPointer[6][2] = {{0.0f, 0.1f},  {0.0f, 0.9f}, {-0.1f, 1.0f},
                                            {0.1f, 1.0f},  {0.0f, 0.9f}, {0.0f, 0.1f}};
inline constexpr float kRimPointerBox = 0.0f;

// The clock's second hand: two points, a plain line.
inline constexpr float kSecondHand[2][2] = {{0.0f, 0.1f}, {0.0f, 0.9f}};
inline constexpr float kSecondHandBox = 0.0f;

}  // namespace viewer::needles
