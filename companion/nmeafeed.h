#pragma once
// The NMEA 0183 output feed of a replayed point: "$GPRMC", "$GPVTG" and "$GPGGA", in that order,
// each closed by "*hh\r\n". A record in the device's UTC goes in (coordinates in degrees, as the
// track store holds them), the bytes for the port come out; nothing here knows of windows.
//
// Fields: time hhmmss.ss (GGA hhmmss.s); latitude ddmm.mmm and longitude dddmm.mmm zero-padded
// with the hemisphere letter; knots and courses "%05.1f"; date ddmmyy; GGA fix quality 1, five
// satellites, dilution 1.81, the altitude in metres with its sign (empty when the point has
// none) and a geoid separation of -33 m.
#include <string>

#include "recorder/ctrackapi.h"
#include "recorder/trackpointrecord.h"

namespace companion {

// The store's copy of a point back in the device's UTC: the zone shift that the store applied
// when it loaded the file is undone (whatever the zone settings say now).
recorder::TrackPointRecord PointToUtc(const recorder::CTrackApi& store, recorder::TrackPointRecord record);

// A record whose knots are not below its km/h holds km/h twice: its knots come from the km/h.
float FeedKnots(const recorder::TrackPointRecord& record);

// The three sentences of one point (`utc` as PointToUtc gives it).
std::string FeedSentences(const recorder::TrackPointRecord& utc);

// One sentence: "$" + body + "*hh\r\n".
std::string NmeaSentence(const std::string& body);

}  // namespace companion
