-- The object database: which class a data-file object line of a given type makes.
CREATE TABLE tblObjects (
  Tag TEXT NOT NULL,   -- the type text of an object line (a LIKE pattern)
  CLSID TEXT NOT NULL, -- the ProgID of the class to create
  Name TEXT            -- the object's kind
);

-- Every object type of the older data-file dialect. Tables ("TABLE") are read by the reader itself, and their
-- row names the table class so that the list is complete.
INSERT INTO tblObjects (Tag, CLSID, Name) VALUES
  ('POTEN', 'ZelvanQuilletObjects.ZelvanPoten.1', 'ZelvanPoten'),
  ('QUANT', 'ZelvanQuilletObjects.ZelvanQuant.1', 'ZelvanQuant'),
  ('IQUANT', 'ZelvanQuilletObjects.ZelvanIQuant.1', 'ZelvanIQuant'),
  ('LABEL', 'ZelvanQuilletObjects.ZelvanLabel.1', 'ZelvanLabel'),
  ('STATIC', 'ZelvanQuilletObjects.ZelvanStatic.1', 'ZelvanStatic'),
  ('NOTES', 'ZelvanQuilletObjects.ZelvanNotes.1', 'ZelvanNotes'),
  ('SELECTOR', 'ZelvanQuilletObjects.ZelvanSelector.1', 'ZelvanSelector'),
  ('TOGGLE', 'ZelvanQuilletObjects.ZelvanToggle.1', 'ZelvanToggle'),
  ('ONEPARAM', 'ZelvanQuilletObjects.ZelvanOneParam.1', 'ZelvanOneParam'),
  ('TWOPARAM', 'ZelvanQuilletObjects.ZelvanTwoParam.1', 'ZelvanTwoParam'),
  ('MLTPARAM', 'ZelvanQuilletObjects.ZelvanMltParam.1', 'ZelvanMltParam'),
  ('DROPDOWN', 'ZelvanQuilletObjects.ZelvanDropdown.1', 'ZelvanDropdown'),
  ('VARUNITS', 'ZelvanQuilletObjects.ZelvanVarUnits.1', 'ZelvanVarUnits'),
  ('AESELECT', 'ZelvanQuilletObjects.ZelvanAeSelect.1', 'ZelvanAeSelect'),
  ('TABLE', 'ZelvanAnalysisObjects.ZelvanTable.1', 'ZelvanTable');
