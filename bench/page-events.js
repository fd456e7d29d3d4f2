// Set before each page script of the real-window benches (bench/real-program.ts): times events to
// the end of the frame that shows them. An event's own timeStamp is kept only to match it to the
// press window_bench printed, which is the time it is measured from (see there); the rest are
// wall-clock ms like that press.
const recordEvents = (() => {
  // The task after the current one. Not a MessageChannel: in WebKit its messages pass through the
  // network process, which adds that process's delays; a window's message to itself stays in the page.
  const queue = [];
  window.addEventListener('message', (event) => {
    if (event.source === window && event.data === 'larkpage-bench-after') queue.shift()();
  });
  const after = (run) => {
    queue.push(run);
    window.postMessage('larkpage-bench-after', '*');
  };
  return (count, done) => {
    const record = {
      stamp_epoch_ms: [],
      listener_epoch_ms: [],
      handled_epoch_ms: [],
      frame_start_epoch_ms: [],
      frame_end_epoch_ms: [],
    };
    return (event) => {
      if (record.stamp_epoch_ms.length >= count) return;
      record.stamp_epoch_ms.push(performance.timeOrigin + event.timeStamp);
      record.listener_epoch_ms.push(Date.now());
      // The page's handlers of the event have run.
      after(() => record.handled_epoch_ms.push(Date.now()));
      // The end of the next frame: the task after its animation callbacks and its paint.
      requestAnimationFrame(() => {
        record.frame_start_epoch_ms.push(Date.now());
        after(() => {
          record.frame_end_epoch_ms.push(Date.now());
          if (record.frame_end_epoch_ms.length === count) done(record);
        });
      });
    };
  };
})();
