#pragma once
// The template objects that every creator of neurons, synapses and areas clones, and the global
// area of a network scene.

#include "platform/object_ref.hpp"

namespace nw {

struct NeuronTemplates {
    ObjectRef neiron;      // tag "Neiron": sprite, trend line (off), small sphere collider
    ObjectRef sinaps;      // a kind A synapse of force 0 with its line
    ObjectRef boxArea;     // tag "Area", `BallBool` false, unit box volume
    ObjectRef ballArea;    // tag "Area", `BallBool` true, ball volume of diameter 1
    ObjectRef globalArea;  // a live object, `Global` true, no tag, no volume
};

// Creates the four templates and the global area in the current world. The neuron template
// carries the parameter values a network document leaves out, so that a saved network reads
// back with the values it was saved with.
NeuronTemplates createNeuronTemplates();

}  // namespace nw
