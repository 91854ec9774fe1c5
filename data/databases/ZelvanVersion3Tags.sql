-- The tag database of version-3 data files. A version-3 file names its records by their first field only;
-- under the file's tag (one of tblFileTags, found among the first three lines) each record name (ObjectTag)
-- maps to a kind of object and to the texts the file does not carry. The reader reads the joined rows through
-- the view qryObjectTags; every comparison is an exact, case-insensitive equality with the file's text bound
-- as a value.
CREATE TABLE tblFileTags (
  TagID INTEGER PRIMARY KEY,
  Tag TEXT NOT NULL UNIQUE COLLATE NOCASE  -- a file tag
);

CREATE TABLE tblObjectTags (
  ID INTEGER PRIMARY KEY,
  TagID INTEGER NOT NULL REFERENCES tblFileTags(TagID),
  ObjectTag TEXT NOT NULL COLLATE NOCASE, -- field 1 of a line
  ObjectType TEXT,      -- "TAG", "NOTES", "TABLE" or a type of tblObjects; empty: the line is ignored
  Descriptor TEXT,      -- prompt; name prefix of a run of tables
  SubDescriptor1 TEXT,  -- second prompt; comma-separated column units of a table
  SubDescriptor2 TEXT,  -- third prompt
  CurrentTag TEXT,      -- the object's name in the document; empty: field 1 of the line
  Multiple INTEGER NOT NULL DEFAULT 0 -- a run of tables; the three-line form of two-parameter objects
);
CREATE INDEX idxObjectTags ON tblObjectTags(TagID, ObjectTag COLLATE NOCASE);

CREATE VIEW qryObjectTags AS
  SELECT f.Tag AS Tag, o.ObjectTag, o.ObjectType, o.Descriptor, o.SubDescriptor1, o.SubDescriptor2,
         o.CurrentTag, o.Multiple, o.ID
  FROM tblFileTags f JOIN tblObjectTags o ON f.TagID = o.TagID;

-- Potentiodynamic polarization scans (the shipped example's experiment), written by the instrument as
-- version-3 files: the analysis tag, set-up lines of every parameter kind, notes and the curve.
INSERT INTO tblFileTags (TagID, Tag) VALUES (1, 'POTENTIODYNAMIC');
INSERT INTO tblObjectTags (TagID, ObjectTag, ObjectType, Descriptor, SubDescriptor1, SubDescriptor2, CurrentTag, Multiple) VALUES
  (1, 'POTENTIODYNAMIC', 'TAG', NULL, NULL, NULL, 'POTENTIODYNAMIC', 0),
  (1, 'TITLE', 'LABEL', 'Test &Identifier', NULL, NULL, NULL, 0),
  (1, 'DATE', 'LABEL', 'Date', NULL, NULL, NULL, 0),
  (1, 'TIME', 'LABEL', 'Time', NULL, NULL, NULL, 0),
  (1, 'NOTES', 'NOTES', '&Notes...', NULL, NULL, NULL, 0),
  (1, 'TRELLIUMVERSION', 'LABEL', 'Acquisition Version', NULL, NULL, NULL, 0),
  (1, 'VINIT', 'POTEN', 'Initial &E (V)', NULL, NULL, NULL, 0),
  (1, 'VFINAL', 'POTEN', 'Final &E (V)', NULL, NULL, NULL, 0),
  (1, 'SCANRATE', 'QUANT', 'Scan Ra&te (mV/s)', NULL, NULL, NULL, 0),
  (1, 'SAMPLETIME', 'QUANT', 'Sample &Period (s)', NULL, NULL, NULL, 0),
  (1, 'AREA', 'QUANT', 'Sample &Area (cm^2)', NULL, NULL, NULL, 0),
  (1, 'DENSITY', 'QUANT', '&Density (gm/cm^3)', NULL, NULL, NULL, 0),
  (1, 'EQUIV', 'QUANT', 'Equiv. &Wt', NULL, NULL, NULL, 0),
  (1, 'BETAA', 'QUANT', '&Beta An (V/Decade)', NULL, NULL, NULL, 0),
  (1, 'BETAC', 'QUANT', 'Beta &Cat (V/Decade)', NULL, NULL, NULL, 0),
  (1, 'IRCOMP', 'TOGGLE', '&IR Comp', NULL, NULL, NULL, 0),
  (1, 'EOC', 'QUANT', 'Open &Circuit (V)', NULL, NULL, NULL, 0),
  (1, 'CURVE', 'TABLE', NULL, '#,s,V vs. Ref.,A', NULL, NULL, 0),
  (1, 'EXPERIMENTABORTED', 'TOGGLE', 'Experiment Aborted', NULL, NULL, NULL, 0),
  -- Object kinds the instrument writes in other set-ups of the same experiment.
  (1, 'CYCLES', 'IQUANT', '&Cycles', NULL, NULL, NULL, 0),
  (1, 'PSTAT', 'STATIC', 'Potentiostat', NULL, NULL, NULL, 0),
  (1, 'ELECTRODE', 'SELECTOR', '&Electrode', NULL, NULL, NULL, 0),
  (1, 'DELAY', 'ONEPARAM', 'Init. &Delay', 'Time (s)', NULL, NULL, 0),
  (1, 'STABILITY', 'TWOPARAM', 'Stability', 'Time (s)', 'Drift (mV/s)', NULL, 0),
  (1, 'STABILITY3', 'TWOPARAM', 'Stability', 'Time (s)', 'Drift (mV/s)', 'STABILITY', 1),
  (1, 'OCCURVE', 'TABLE', NULL, 's,V vs. Ref.', NULL, NULL, 0),
  (1, 'CYCLE1', 'TABLE', 'CYCLE', '#,s,V vs. Ref.,A', NULL, 'CYCLE', 1),
  (1, 'COMMENT', '', NULL, NULL, NULL, NULL, 0);

-- Cyclic voltammetry (a run of cycles CURVE1, CURVE2 ...): the rows of the shipped example's set-up.
INSERT INTO tblFileTags (TagID, Tag) VALUES (2, 'CV');
INSERT INTO tblObjectTags (TagID, ObjectTag, ObjectType, Descriptor, SubDescriptor1, SubDescriptor2, CurrentTag, Multiple) VALUES
  (2, 'CV', 'TAG', NULL, NULL, NULL, 'CV', 0),
  (2, 'TITLE', 'LABEL', 'Test &Identifier', NULL, NULL, NULL, 0),
  (2, 'DATE', 'LABEL', 'Date', NULL, NULL, NULL, 0),
  (2, 'TIME', 'LABEL', 'Time', NULL, NULL, NULL, 0),
  (2, 'NOTES', 'NOTES', '&Notes...', NULL, NULL, NULL, 0),
  (2, 'TRELLIUMVERSION', 'LABEL', 'Acquisition Version', NULL, NULL, NULL, 0),
  (2, 'VINIT', 'POTEN', '&Initial E (V)', NULL, NULL, NULL, 0),
  (2, 'VLIMIT1', 'POTEN', 'Scan Limit &1 (V)', NULL, NULL, NULL, 0),
  (2, 'VLIMIT2', 'POTEN', 'Scan Limit &2 (V)', NULL, NULL, NULL, 0),
  (2, 'VFINAL', 'POTEN', '&Final E (V)', NULL, NULL, NULL, 0),
  (2, 'SCANRATE', 'QUANT', 'Scan Ra&te (mV/s)', NULL, NULL, NULL, 0),
  (2, 'STEPSIZE', 'QUANT', 'Step &Size (mV)', NULL, NULL, NULL, 0),
  (2, 'CYCLES', 'IQUANT', 'C&ycles (#)', NULL, NULL, NULL, 0),
  (2, 'AREA', 'QUANT', 'Sample &Area (cm^2)', NULL, NULL, NULL, 0),
  (2, 'EOC', 'QUANT', 'Open &Circuit (V)', NULL, NULL, NULL, 0),
  (2, 'CURVE1', 'TABLE', 'CURVE', '#,s,V vs. Ref.,A', NULL, 'CURVE', 1),
  (2, 'EXPERIMENTABORTED', 'TOGGLE', 'Experiment Aborted', NULL, NULL, NULL, 0);

-- Potentiostatic impedance spectra: the rows of the shipped example's set-up.
INSERT INTO tblFileTags (TagID, Tag) VALUES (3, 'EISPOT');
INSERT INTO tblObjectTags (TagID, ObjectTag, ObjectType, Descriptor, SubDescriptor1, SubDescriptor2, CurrentTag, Multiple) VALUES
  (3, 'EISPOT', 'TAG', NULL, NULL, NULL, 'EISPOT', 0),
  (3, 'TITLE', 'LABEL', 'Test &Identifier', NULL, NULL, NULL, 0),
  (3, 'DATE', 'LABEL', 'Date', NULL, NULL, NULL, 0),
  (3, 'TIME', 'LABEL', 'Time', NULL, NULL, NULL, 0),
  (3, 'NOTES', 'NOTES', '&Notes...', NULL, NULL, NULL, 0),
  (3, 'TRELLIUMVERSION', 'LABEL', 'Acquisition Version', NULL, NULL, NULL, 0),
  (3, 'FREQINIT', 'QUANT', '&Initial Freq. (Hz)', NULL, NULL, NULL, 0),
  (3, 'FREQFINAL', 'QUANT', '&Final Freq. (Hz)', NULL, NULL, NULL, 0),
  (3, 'PTSPERDEC', 'QUANT', 'Points/&decade', NULL, NULL, NULL, 0),
  (3, 'VDC', 'POTEN', 'DC &Voltage (V)', NULL, NULL, NULL, 0),
  (3, 'VAC', 'QUANT', '&AC Voltage (mV rms)', NULL, NULL, NULL, 0),
  (3, 'AREA', 'QUANT', 'Sample &Area (cm^2)', NULL, NULL, NULL, 0),
  (3, 'EOC', 'QUANT', 'Open &Circuit (V)', NULL, NULL, NULL, 0),
  (3, 'ZCURVE', 'TABLE', NULL, '#,s,Hz,ohm,ohm,V,ohm,°', NULL, NULL, 0),
  (3, 'EXPERIMENTABORTED', 'TOGGLE', 'Experiment Aborted', NULL, NULL, NULL, 0);

-- Chronoamperometry (a potential step): the rows of the shipped example's set-up.
INSERT INTO tblFileTags (TagID, Tag) VALUES (4, 'CHRONOA');
INSERT INTO tblObjectTags (TagID, ObjectTag, ObjectType, Descriptor, SubDescriptor1, SubDescriptor2, CurrentTag, Multiple) VALUES
  (4, 'CHRONOA', 'TAG', NULL, NULL, NULL, 'CHRONOA', 0),
  (4, 'TITLE', 'LABEL', 'Test &Identifier', NULL, NULL, NULL, 0),
  (4, 'DATE', 'LABEL', 'Date', NULL, NULL, NULL, 0),
  (4, 'TIME', 'LABEL', 'Time', NULL, NULL, NULL, 0),
  (4, 'NOTES', 'NOTES', '&Notes...', NULL, NULL, NULL, 0),
  (4, 'TRELLIUMVERSION', 'LABEL', 'Acquisition Version', NULL, NULL, NULL, 0),
  (4, 'VPRESTEP', 'POTEN', '&Pre-step V (V)', NULL, NULL, NULL, 0),
  (4, 'TPRESTEP', 'QUANT', 'Pre-step &Time (s)', NULL, NULL, NULL, 0),
  (4, 'VSTEP1', 'POTEN', 'Step &1 V (V)', NULL, NULL, NULL, 0),
  (4, 'TSTEP1', 'QUANT', 'Step 1 T&ime (s)', NULL, NULL, NULL, 0),
  (4, 'SAMPLETIME', 'QUANT', 'Sample &Period (s)', NULL, NULL, NULL, 0),
  (4, 'AREA', 'QUANT', 'Sample &Area (cm^2)', NULL, NULL, NULL, 0),
  (4, 'EOC', 'QUANT', 'Open &Circuit (V)', NULL, NULL, NULL, 0),
  (4, 'CURVE', 'TABLE', NULL, '#,s,V vs. Ref.,A', NULL, NULL, 0),
  (4, 'EXPERIMENTABORTED', 'TOGGLE', 'Experiment Aborted', NULL, NULL, NULL, 0);

-- Galvanostatic charge and discharge cycling (a run of cycles CYCLE1, CYCLE2 ...): the rows of the shipped example's set-up.
INSERT INTO tblFileTags (TagID, Tag) VALUES (5, 'BATTCYCLE');
INSERT INTO tblObjectTags (TagID, ObjectTag, ObjectType, Descriptor, SubDescriptor1, SubDescriptor2, CurrentTag, Multiple) VALUES
  (5, 'BATTCYCLE', 'TAG', NULL, NULL, NULL, 'BATTCYCLE', 0),
  (5, 'TITLE', 'LABEL', 'Test &Identifier', NULL, NULL, NULL, 0),
  (5, 'DATE', 'LABEL', 'Date', NULL, NULL, NULL, 0),
  (5, 'TIME', 'LABEL', 'Time', NULL, NULL, NULL, 0),
  (5, 'NOTES', 'NOTES', '&Notes...', NULL, NULL, NULL, 0),
  (5, 'TRELLIUMVERSION', 'LABEL', 'Acquisition Version', NULL, NULL, NULL, 0),
  (5, 'ICHARGE', 'QUANT', '&Charge Current (A)', NULL, NULL, NULL, 0),
  (5, 'IDISCHARGE', 'QUANT', '&Discharge Current (A)', NULL, NULL, NULL, 0),
  (5, 'TSTEP', 'QUANT', '&Step Time (s)', NULL, NULL, NULL, 0),
  (5, 'SAMPLETIME', 'QUANT', 'Sample &Period (s)', NULL, NULL, NULL, 0),
  (5, 'CAPACITY', 'QUANT', 'Ca&pacity (A h)', NULL, NULL, NULL, 0),
  (5, 'CYCLES', 'IQUANT', 'C&ycles (#)', NULL, NULL, NULL, 0),
  (5, 'CYCLE1', 'TABLE', 'CYCLE', '#,s,V,A,A h', NULL, 'CYCLE', 1),
  (5, 'EXPERIMENTABORTED', 'TOGGLE', 'Experiment Aborted', NULL, NULL, NULL, 0);
