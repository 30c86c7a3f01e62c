-- A station of 100,000 rows in the program's own schema (the program adds the later
-- columns), for the benchmarks that start the whole program: sqlite3 FILE < big_library.sql
PRAGMA journal_mode=WAL;
CREATE TABLE tracks (path TEXT PRIMARY KEY, filename TEXT, title TEXT, artist TEXT, album TEXT, genre TEXT,
  year TEXT, duration REAL, cue_in REAL DEFAULT 0, cue_out REAL, fade_in REAL, intro_end REAL, start_next REAL,
  fade_out REAL, edited INTEGER DEFAULT 0, added REAL, updated REAL, gain_db REAL, speed REAL, fade_shape TEXT,
  loudness REAL, bpm REAL, bpm_source TEXT, category TEXT, last_played REAL, play_count INTEGER DEFAULT 0,
  notes TEXT, info TEXT, info_fetched REAL);
CREATE INDEX tracks_filename ON tracks(filename);
CREATE INDEX tracks_category ON tracks(category);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO tracks (path, filename, title, artist, album, genre, year, duration, cue_in, intro_end, added,
  updated, loudness, bpm, bpm_source, play_count)
SELECT printf('/muziek/Artiest %d/Album %d/%05d Nummer %d.mp3', i % 5000, i % 9000, i, i),
  printf('%05d Nummer %d.mp3', i, i), printf('Nummer %d over de zomer', i), printf('Artiest %d', i % 5000),
  printf('Album %d', i % 9000), CASE i % 4 WHEN 0 THEN 'Pop' WHEN 1 THEN 'Rock' WHEN 2 THEN 'Dance' ELSE 'Jazz' END,
  printf('%d', 1960 + i % 60), 180 + i % 120, 0.2, 12.5, 1700000000 + i, 1700000000 + i, -9.5, 120,
  'measured', i % 7
FROM n;
PRAGMA wal_checkpoint(TRUNCATE);
