-- The standard tag-to-script table: which analysis script (a path below the script folder) analyses the data
-- files of an experiment tag, and which scripts accept further files of a tag overlaid on their documents.
-- The queries give the rows in the order they were entered; a lookup keeps the last matching row.

CREATE TABLE tblScripts (
    ID INTEGER PRIMARY KEY,
    Tag TEXT NOT NULL,
    "Script Path" TEXT,
    Description TEXT
);

CREATE TABLE tblOverlayScripts (
    ID INTEGER PRIMARY KEY,
    Tag TEXT NOT NULL,
    "Script Path" TEXT
);

CREATE INDEX idxScriptsTag ON tblScripts(Tag COLLATE NOCASE);
CREATE INDEX idxOverlayScriptsTag ON tblOverlayScripts(Tag COLLATE NOCASE);

CREATE VIEW qryScripts AS
    SELECT ID, Tag, "Script Path", Description FROM tblScripts ORDER BY ID;

CREATE VIEW qryOverlayScripts AS
    SELECT ID, Tag, "Script Path" FROM tblOverlayScripts ORDER BY ID;

-- The analysis of polarization scans (the bundled example's tag): Tafel plot, Tafel fit, polarization resistance.
INSERT INTO tblScripts (Tag, "Script Path", Description)
    VALUES ('POTENTIODYNAMIC', 'Polarization.ZScript', 'Potentiodynamic polarization');
-- Cyclic voltammograms: the cycles overlaid, background subtraction, smoothing, peaks.
INSERT INTO tblScripts (Tag, "Script Path", Description)
    VALUES ('CV', 'CyclicVoltammetry.ZScript', 'Cyclic voltammetry');
-- Impedance spectra: Nyquist and Bode charts, Kramers-Kronig test, equivalent-circuit fits.
INSERT INTO tblScripts (Tag, "Script Path", Description)
    VALUES ('EISPOT', 'Impedance.ZScript', 'Potentiostatic impedance');
-- Chronoamperometry: the current transient and its Cottrell analysis.
INSERT INTO tblScripts (Tag, "Script Path", Description)
    VALUES ('CHRONOA', 'Chronoamperometry.ZScript', 'Chronoamperometry');
-- Galvanostatic cycling: the cycles overlaid, capacity and coulombic efficiency per cycle.
INSERT INTO tblScripts (Tag, "Script Path", Description)
    VALUES ('BATTCYCLE', 'BatteryCycling.ZScript', 'Galvanostatic battery cycling');

-- Further scans of a family overlaid on a document of that family's script.
INSERT INTO tblOverlayScripts (Tag, "Script Path") VALUES ('POTENTIODYNAMIC', 'Polarization.ZScript');
INSERT INTO tblOverlayScripts (Tag, "Script Path") VALUES ('CV', 'CyclicVoltammetry.ZScript');
INSERT INTO tblOverlayScripts (Tag, "Script Path") VALUES ('EISPOT', 'Impedance.ZScript');
INSERT INTO tblOverlayScripts (Tag, "Script Path") VALUES ('BATTCYCLE', 'BatteryCycling.ZScript');
