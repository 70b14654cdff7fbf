#pragma once
// The builder's commands that write whole data folders.
namespace mapbuild {

int syntheticCommand(int argc, char** argv);  // FOLDER
int osmCommand(int argc, char** argv);        // FILE.osm|- FOLDER

}  // namespace mapbuild
