"""The default level's content, one module per family of templates.

A family module may define any of:
  materials()         materials for content/templates/<family>.json
  templates()         templates for the same file
  pictures(folder)    writes the pictures its materials name, below content/templates/
  game_fields()       fields it sets on the level's MainGame component
  level_objects()     top-level objects it adds to the level, after MainGame
tools/make_default_level.py runs the families it lists, in order; a new feature adds its module
there. The loader reads every file before building any template, so a family may copy the
templates and draw the materials of any other.
"""
