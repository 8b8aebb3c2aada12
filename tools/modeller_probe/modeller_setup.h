// Starting and clearing the modeller's units outside the engine, for the probe and the tests.
#pragma once

// Runs the modeller's start-up steps in the renderer's order and sets the facet count.
void Start_modeller(int facets);

// Releases every cached surface and topology (including the triangle, parallelogram and block, which
// the engine keeps for the whole run) and the recycled records, so that nothing is left allocated.
void Stop_modeller();
