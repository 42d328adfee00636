// The title picture as the game draws it (the build puts it here as PNG: kudlen-replay's run
// without keys ends on it), decoded from the page's head while the style still comes, so that
// first_picture.js finds it ready. Decoded exactly: no colour conversion, its colours are the
// palette's.
window.kudlenTitle = (() => {
  const title = {bitmap: null, decoded: null};
  const png = Uint8Array.from(atob('@TITLE_PNG@'), (c) => c.charCodeAt(0));
  title.decoded = createImageBitmap(new Blob([png], {type: 'image/png'}),
      {colorSpaceConversion: 'none', premultiplyAlpha: 'none'})
      .then((bitmap) => (title.bitmap = bitmap), () => null);
  return title;
})();
