// Runs in the game's module before its main(): the data folder (profile, stored
// preferences, receipts, analytics) lives in the browser's IndexedDB, read in
// before the game starts and written back after every save.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.XDG_DATA_HOME = '/persist';
  FS.mkdir('/persist');
  FS.mount(IDBFS, {}, '/persist');
  addRunDependency('quen-store');
  FS.syncfs(true, function (err) {
    if (err) console.error('quenrith: the saved game cannot be read: ' + err);
    removeRunDependency('quen-store');
  });
});

// One copy to the store at a time; a save made during a copy asks for one more,
// so the last save always reaches the store.
(function () {
  var busy = false;
  var again = false;
  Module.quenStoreCopies = 0;
  Module.quenSyncStore = function () {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.error('quenrith: the game cannot be saved in this browser: ' + err);
      else Module.quenStoreCopies++;
      if (again) {
        again = false;
        Module.quenSyncStore();
      }
    });
  };
})();
