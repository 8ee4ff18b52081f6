// A source for the libraries of the layer links project.
