#pragma once
// The searches of the map control, as the control surface calls them. Each reports through the
// current map object (Result, DoFind, DoFindPlace) and runs on its user-interface thread.
//
//   FindZipCode(zip)                         Result: ZIP, place, state, area code, lon, lat
//   ListZipCodes(pattern)                    one DoFindPlace per matching ZIP code
//   ListCities(pattern)                      one DoFindPlace per place matching "NAME[,ST]" with ? and *
//   FindCityEntry("NAME[,ST]")               one DoFindPlace: that place or the first after it
//   FindAreaCodeExchange("AAAEEE")           Result and DoFindPlace per telephone row
//   FindStreets(name, cross, house, lon, lat, radius, state)
//                                            one DoFind per street hit: street, city, range, state,
//                                            ZIP, lon, lat, miles
//   FindClosestStreet(lon, lat, radius)      Result: the nearest street's line, or ""
//   SearchClosestPlace(pop, t, lon, lat, r)  returns the nearest place's row, or ""
//   QueryObjectAt(lon, lat)                  hit test and the attributes dialog
#include "mapcontrol/search/cityindex.h"
#include "mapcontrol/search/closestplace.h"
#include "mapcontrol/search/closeststreet.h"
#include "mapcontrol/search/fonindex.h"
#include "mapcontrol/search/objectquery.h"
#include "mapcontrol/search/renderquery.h"
#include "mapcontrol/search/searchstate.h"
#include "mapcontrol/search/streetsearch.h"
#include "mapcontrol/search/zipindex.h"
