#pragma once
// A VJK stream that uses every opcode family once or more: the builder's sample, and the input
// of the loader tests that compare loaded records with the writer's model.
#include "mapcontrol/engine/vjkwriter.h"

namespace mapbuild {

// `scaled` writes the file header with scaled polylines on.
mapengine::VjkWriter demoStream(bool scaled = false);

}  // namespace mapbuild
